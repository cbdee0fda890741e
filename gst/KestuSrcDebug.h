// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <gst/gst.h>

// The element's debug category "kestusrc", made with its type.
GST_DEBUG_CATEGORY_EXTERN(kestu_src_debug);
