// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "osgk/ElementEvents.h"

#include <gtk/gtk.h>

namespace OSGK {
namespace Impl {

ElementListener* CurrentElementListener();
ElementPictureSink* CurrentElementPictureSink();

// Draws only `area` of the view (in the view's pixels) into a new image
// surface of the area's size; the caller destroys it.
cairo_surface_t* CaptureViewArea(GtkWidget* view, const cairo_rectangle_int_t& area);

} // namespace Impl
} // namespace OSGK
