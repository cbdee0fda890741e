// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <gst/gst.h>

// kestusrc's GstURIHandler: kestu+http:// and kestu+https:// addresses name
// the page after the "kestu+", through the element's location property.
// Called on the application's threads, before the element starts.
namespace kestu_uri_handler {

// The interface's init function.
void Init(gpointer iface, gpointer data);

} // namespace kestu_uri_handler
