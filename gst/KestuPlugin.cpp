// SPDX-License-Identifier: LGPL-2.1-or-later
// The plugin `kestu`: registers kestusrc.
#include "KestuSrc.h"

namespace {

gboolean Register(GstPlugin* plugin)
{
    // Secondary rank lets autoplugging choose it, below primary-ranked elements.
    return gst_element_register(plugin, "kestusrc", GST_RANK_SECONDARY, GST_TYPE_KESTU_SRC);
}

} // namespace

// GST_PLUGIN_DEFINE takes PACKAGE as the plugin's package name.
#define PACKAGE "kestu"
GST_PLUGIN_DEFINE(GST_VERSION_MAJOR, GST_VERSION_MINOR, kestu,
                  "Web video through the Kestu player as a live GStreamer source", Register, KESTU_GST_VERSION,
                  "LGPL", "kestu", "unknown")
