// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "EngineContext.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>

namespace OSGK {
namespace Impl {

// The engine's view of one page, in a pop-up window placed off screen and
// shown (media only loads in a mapped window). Reports the regions the
// engine invalidates and paints the view into an image surface on demand.
// The page's full screen is granted within the view: its size is the
// screen's, and the window stays where and as large as it is.
class PageView {
public:
    using InvalidateListener = std::function<void(const cairo_region_t*)>;

    PageView(EngineContext& engine, int width, int height, InvalidateListener onInvalidate);
    ~PageView();
    PageView(const PageView&) = delete;
    PageView& operator=(const PageView&) = delete;

    WebKitWebView* View() const { return view; }
    GtkWidget* Window() const { return window; }
    // The view's own window: where pointer input must be addressed.
    GdkWindow* ViewWindow() const;

    void Resize(int width, int height);
    // Paints `region` of the view into `surface` (cleared first).
    void Paint(cairo_surface_t* surface, const cairo_region_t* region, bool antialias) const;
    bool IsAllocated() const;

private:
    static void Invalidated(GdkWindow* window, cairo_region_t* region);

    GtkWidget* window = nullptr;
    WebKitWebView* view = nullptr;
    InvalidateListener onInvalidate;
    int requestedWidth = 0;
    int requestedHeight = 0;
};

} // namespace Impl
} // namespace OSGK
