// SPDX-License-Identifier: LGPL-2.1-or-later
#include "ElementCapture.h"

namespace OSGK {

namespace {

// Process-wide pointers, null until a Set call stores one; they are read through the Impl
// accessors.
ElementListener* elementListener = nullptr;
ElementPictureSink* elementPictureSink = nullptr;
bool videoFromPage = false;

} // namespace

void SetElementListener(ElementListener* listener)
{
    elementListener = listener;
}

void SetElementPictureSink(ElementPictureSink* sink)
{
    elementPictureSink = sink;
}

void SetVideoFromPage(bool on)
{
    videoFromPage = on;
}

bool IsVideoFromPage()
{
    return videoFromPage;
}

namespace Impl {

ElementListener* CurrentElementListener()
{
    return elementListener;
}

ElementPictureSink* CurrentElementPictureSink()
{
    return elementPictureSink;
}

cairo_surface_t* CaptureViewArea(GtkWidget* view, const cairo_rectangle_int_t& area)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, area.width, area.height);
    cairo_t* cr = cairo_create(surface);
    // The shift maps the area's corner to the surface origin: an area at (100, 50) draws view
    // point (100, 50) at (0, 0).
    cairo_translate(cr, -area.x, -area.y);
    cairo_rectangle(cr, area.x, area.y, area.width, area.height);
    // The clip limits the view's drawing to the area.
    cairo_clip(cr);
    gtk_widget_draw(view, cr);
    cairo_destroy(cr);
    // Flushed so the caller reads finished pixels.
    cairo_surface_flush(surface);
    return surface;
}

} // namespace Impl
} // namespace OSGK
