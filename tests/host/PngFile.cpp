// SPDX-License-Identifier: LGPL-2.1-or-later
#include "PngFile.h"

#include <cairo.h>

#include <cstring>

// Returns a `PngFile` with `read` false and no pixels when cairo cannot load the file; otherwise
// the size, alpha flag and pixel rows are copied out.
PngFile PngFile::Read(const std::string& path)
{
    PngFile png;
    cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
    // cairo reports a failed load through the surface's status rather than a null pointer, so the
    // surface is destroyed either way.
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        png.read = true;
        png.width = cairo_image_surface_get_width(surface);
        png.height = cairo_image_surface_get_height(surface);
        png.hasAlpha = cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32;
        const int stride = cairo_image_surface_get_stride(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        png.pixels.resize(static_cast<size_t>(png.width) * png.height);
        // Rows are copied one by one because the stride may be wider than `width*4`; a
        // 3-pixel-wide image copies 12 bytes per row whatever the stride.
        for (int y = 0; y < png.height; ++y)
            std::memcpy(&png.pixels[static_cast<size_t>(y) * png.width], data + static_cast<size_t>(y) * stride,
                        static_cast<size_t>(png.width) * 4);
    }
    cairo_surface_destroy(surface);
    return png;
}
