// SPDX-License-Identifier: LGPL-2.1-or-later
#include "ChromeModel.h"

#include "Browser.h"

#include <algorithm>
#include <string>

namespace OSGK {
namespace Impl {

// toldPageInnerHeight is still false here, so Resized only sets the sizes and runs no script. The
// geometry signal carries the page's own moves and resizes into SetDimensions.
ChromeModel::ChromeModel(Browser& browser, int width, int height)
    : browser(browser), properties(webkit_web_view_get_window_properties(browser.View()))
{
    Resized(width, height);
    g_signal_connect(properties, "notify::geometry", G_CALLBACK(PageGeometryChanged), this);
}

// Disconnecting by this keeps the geometry signal from reaching a destroyed model.
ChromeModel::~ChromeModel()
{
    g_signal_handlers_disconnect_by_data(properties, this);
}

// Outer width equals inner width and outer height adds the chrome: 800x600 gives an outer size of
// 800x728.
void ChromeModel::Resized(int width, int height)
{
    // Once told, the page keeps the value it was told: tell it the new one.
    if (toldPageInnerHeight)
        RunInPage("window.innerHeight=" + std::to_string(height));
    innerWidth = outerWidth = width;
    innerHeight = height;
    outerHeight = height + kChromeHeight;
}

// Clamps to the limits without telling the page: 2000x900 becomes 1280x715 inner, 1280x843 outer.
void ChromeModel::SizeBrowserTo(int cx, int cy)
{
    cx = std::min(cx, kMaxWidth);
    cy = std::min(cy, kMaxHeight);
    innerWidth = outerWidth = cx;
    innerHeight = cy;
    outerHeight = cy + kChromeHeight;
}

// InnerSize and OuterSize both read cx and cy; with both flags, the outer size is applied last.
// OuterSize leaves innerWidth unchanged.
void ChromeModel::SetDimensions(unsigned flags, int x, int y, int cx, int cy)
{
    if (flags & Position) {
        positionX = x;
        positionY = y;
    }
    if (flags & InnerSize) {
        innerWidth = cx;
        innerHeight = cy;
    }
    if (flags & OuterSize) {
        outerWidth = cx;
        // Only a changed outer height reaches the page: an outer cy of 628 makes the inner height
        // 500 and sends it. An unchanged height runs no script.
        if (cy != outerHeight) {
            outerHeight = cy;
            innerHeight = cy - kChromeHeight;
            TellPageInnerHeight();
        }
    }
}

// A size is written only when both of its pointers are non-null. With InnerSize and OuterSize
// together, the outer size overwrites the inner.
void ChromeModel::GetDimensions(unsigned flags, int* x, int* y, int* cx, int* cy) const
{
    if ((flags & Position) && x && y) {
        *x = positionX;
        *y = positionY;
    }
    if ((flags & InnerSize) && cx && cy) {
        *cx = innerWidth;
        *cy = innerHeight;
    }
    if ((flags & OuterSize) && cx && cy) {
        *cx = outerWidth;
        *cy = outerHeight;
    }
}

void ChromeModel::TellPageInnerHeight()
{
    RunInPage("window.innerHeight=" + std::to_string(innerHeight));
    // From now on Resized also sends the view's new height.
    toldPageInnerHeight = true;
}

void ChromeModel::RunInPage(const std::string& script) const
{
    // The script is started without a callback, so the call neither waits for nor sees the result.
    webkit_web_view_evaluate_javascript(browser.View(), script.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                        nullptr);
}

// The page's window geometry is taken as position plus outer size.
void ChromeModel::PageGeometryChanged(WebKitWindowProperties* properties, GParamSpec*, gpointer self)
{
    GdkRectangle geometry = {};
    webkit_window_properties_get_geometry(properties, &geometry);
    static_cast<ChromeModel*>(self)->SetDimensions(Position | OuterSize, geometry.x, geometry.y, geometry.width,
                                                   geometry.height);
}

} // namespace Impl
} // namespace OSGK
