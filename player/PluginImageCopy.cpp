// SPDX-License-Identifier: LGPL-2.1-or-later
#include "PluginImageCopy.h"

#include "KestuWindow.h"
#include "KestuWindowManager.h"
#include "PluginManager.h"
#include "WindowZOrder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int kPixelBytes = 4;

// A copy of width × height pixels from (sx, sy) of a source to (dx, dy) of a
// destination.
struct CopyRect {
    int64_t sx, sy, dx, dy, width, height;
};

// Cuts the copy down to what lies inside both a source of sw × sh and a
// destination of dw × dh pixels; false when nothing is left.
bool ClipToBoth(CopyRect& r, int64_t sw, int64_t sh, int64_t dw, int64_t dh)
{
    const int64_t shiftX = std::max<int64_t>({0, -r.sx, -r.dx});
    r.sx += shiftX;
    r.dx += shiftX;
    r.width -= shiftX;
    const int64_t shiftY = std::max<int64_t>({0, -r.sy, -r.dy});
    r.sy += shiftY;
    r.dy += shiftY;
    r.height -= shiftY;
    r.width = std::min({r.width, sw - r.sx, dw - r.dx});
    r.height = std::min({r.height, sh - r.sy, dh - r.dy});
    return r.width > 0 && r.height > 0;
}

bool IsUsableImage(const PluginImage& image)
{
    if (image.bytesPerPixel != kPixelBytes) {
        static bool reported = false;
        if (!reported)
            std::fprintf(stderr, "plug-in image of %d bytes per pixel dropped: 4 are taken\n", image.bytesPerPixel);
        reported = true;
        return false;
    }
    return image.pixels && image.width >= 0 && image.height >= 0 &&
           image.bytesPerLine >= static_cast<int64_t>(image.width) * kPixelBytes;
}

const uint8_t* SourceRow(const PluginImage& image, int64_t x, int64_t y)
{
    return image.pixels + y * image.bytesPerLine + x * kPixelBytes;
}

void CopyIntoWindowBuffer(KestuWindow* window, const PluginImage& image, const DrawnRect& drawn)
{
    uint8_t* buffer = reinterpret_cast<uint8_t*>(window->GetBuffer());
    const int64_t width = window->GetOriginalWidth();
    CopyRect r = {drawn.xsrc, drawn.ysrc, drawn.xdest, drawn.ydest, drawn.width, drawn.height};
    if (!buffer || !ClipToBoth(r, image.width, image.height, width, window->GetOriginalHeight()))
        return;
    const int64_t pitch = width * kPixelBytes;
    for (int64_t row = 0; row < r.height; ++row)
        std::memcpy(buffer + (r.dy + row) * pitch + r.dx * kPixelBytes, SourceRow(image, r.sx, r.sy + row),
                    r.width * kPixelBytes);
}

// Moves the rectangle into the cropped picture. False when nothing of it is
// shown, or the window lies partly outside the page.
bool FitToCrop(KestuWindow* window, DrawnRect& d)
{
    int left, top, right, bottom;
    window->GetCrop(left, top, right, bottom);
    const int64_t limitX = static_cast<int64_t>(window->GetOriginalWidth()) - right;
    const int64_t limitY = static_cast<int64_t>(window->GetOriginalHeight()) - bottom;
    const int64_t cutRight = std::max<int64_t>(0, static_cast<int64_t>(d.xsrc) + d.width - limitX);
    const int64_t cutBottom = std::max<int64_t>(0, static_cast<int64_t>(d.ysrc) + d.height - limitY);
    d.xdest -= left;
    d.ydest -= top;
    if (d.xdest < 0) {
        d.xsrc -= d.xdest;
        d.width += d.xdest;
        d.xdest = 0;
    }
    if (d.ydest < 0) {
        d.ysrc -= d.ydest;
        d.height += d.ydest;
        d.ydest = 0;
    }
    d.width = static_cast<int>(d.width - cutRight);
    d.height = static_cast<int>(d.height - cutBottom);
    return d.width > 0 && d.height > 0 && d.xsrc >= 0 && d.ysrc >= 0 && d.xdest >= 0 && d.ydest >= 0 &&
           window->GetX() >= 0 && window->GetY() >= 0;
}

// Rows that would end past the frame pixels are skipped; columns past the
// frame's width are cut, so that they do not spill into the next row.
void CopyIntoFrame(KestuWindow* window, const PluginImage& image, const DrawnRect& d, bool inPlace)
{
    KestuWindowManager* manager = KestuWindowManager::GetInstance();
    uint8_t* surface = manager->GetGlobalSurface();
    const int64_t pitch = manager->GetGlobalSurfacePitch();
    const uint8_t* end = surface + pitch * manager->GetGlobalSurfaceHeight();
    const int64_t x = d.xdest + (inPlace ? window->GetX() : 0);
    const int64_t y = d.ydest + (inPlace ? window->GetY() : 0);
    const int64_t columns = std::min<int64_t>({d.width, pitch / kPixelBytes - x, image.width - d.xsrc});
    const int64_t rows = std::min<int64_t>(d.height, image.height - d.ysrc);
    if (columns <= 0)
        return;
    for (int64_t row = 0; row < rows; ++row) {
        uint8_t* target = surface + (y + row) * pitch + x * kPixelBytes;
        if (target + columns * kPixelBytes > end)
            continue;
        std::memcpy(target, SourceRow(image, d.xsrc, d.ysrc + row), columns * kPixelBytes);
    }
}

} // namespace

void CopyPluginImage(KestuWindow* window, const PluginImage& image, const DrawnRect& drawn,
                     const FrameHandoff& handoff)
{
    if (drawn.width == 0 || drawn.height == 0 || !window || !IsUsableImage(image))
        return;
    CopyIntoWindowBuffer(window, image, drawn);

    KestuWindowManager* manager = KestuWindowManager::GetInstance();
    const bool inPlace = manager->ShouldRenderInPlace();
    if (!window->IsActive() && !inPlace)
        return;
    DrawnRect shown = drawn;
    if (!FitToCrop(window, shown) || !manager->GetGlobalSurface())
        return;

    PluginManager* player = PluginManager::GetInstance();
    const bool taken = handoff.take(player);
    CopyIntoFrame(window, image, shown, inPlace);
    handoff.release(player, window, taken);
}

namespace {

// Windows rendering in place whose element the page does not paint, in the
// order they are drawn.
std::vector<KestuWindow*> WindowsOverPage()
{
    KestuWindowManager* manager = KestuWindowManager::GetInstance();
    std::vector<KestuWindow*> over;
    if (!manager->ShouldRenderInPlace())
        return over;
    for (KestuWindow* window : manager->GetWindows())
        if (!window->IsPaintedByPage() && window->GetBuffer())
            over.push_back(window);
    return InZOrder(over);
}

} // namespace

void DrawWindowsOverPage()
{
    KestuWindowManager* manager = KestuWindowManager::GetInstance();
    for (KestuWindow* window : WindowsOverPage()) {
        const int width = window->GetOriginalWidth(), height = window->GetOriginalHeight();
        const PluginImage image = {reinterpret_cast<const uint8_t*>(window->GetBuffer()), width, height, kPixelBytes,
                                   width * kPixelBytes};
        DrawnRect shown = {0, 0, 0, 0, width, height};
        if (manager->GetGlobalSurface() && FitToCrop(window, shown))
            CopyIntoFrame(window, image, shown, true);
        window->SetDirty(true);
    }
}

void ClipOutWindowsOverPage(cairo_t* cr)
{
    const std::vector<KestuWindow*> over = WindowsOverPage();
    if (over.empty())
        return;
    double left, top, right, bottom;
    cairo_clip_extents(cr, &left, &top, &right, &bottom);
    const cairo_rectangle_int_t all = {static_cast<int>(left), static_cast<int>(top),
                                       static_cast<int>(right - left), static_cast<int>(bottom - top)};
    cairo_region_t* drawn = cairo_region_create_rectangle(&all);
    for (KestuWindow* window : over) {
        const cairo_rectangle_int_t place = {window->GetX(), window->GetY(), window->GetWidth(), window->GetHeight()};
        cairo_region_subtract_rectangle(drawn, &place);
    }
    for (int i = 0; i < cairo_region_num_rectangles(drawn); ++i) {
        cairo_rectangle_int_t part;
        cairo_region_get_rectangle(drawn, i, &part);
        cairo_rectangle(cr, part.x, part.y, part.width, part.height);
    }
    cairo_region_destroy(drawn);
    cairo_clip(cr);
}

void CopyPluginImage(KestuWindow* window, const PluginImage& image, const DrawnRect& drawn)
{
    static const FrameHandoff frameLock = {
        [](PluginManager* player) { return player->LockImageRender(); },
        [](PluginManager* player, KestuWindow* shown, bool taken) {
            shown->SetDirty(true);
            if (taken)
                player->UnlockImageRender();
            player->PostImageUpdated();
        },
    };
    CopyPluginImage(window, image, drawn, frameLock);
}
