// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace OSGK {
namespace Impl {

class Browser;

// The window around the page as the page is told about it: the outer
// height is the inner height plus 128 rows of chrome. When the page moves or
// resizes its window, the view keeps its size; the page is told its new
// inner height through window.innerHeight.
class ChromeModel {
public:
    static constexpr int kChromeHeight = 128;
    static constexpr int kMaxWidth = 1280;
    static constexpr int kMaxHeight = 715;

    ChromeModel(Browser& browser, int width, int height);
    ~ChromeModel();
    ChromeModel(const ChromeModel&) = delete;
    ChromeModel& operator=(const ChromeModel&) = delete;

    void Resized(int width, int height);

    enum DimensionFlags { Position = 0x1, InnerSize = 0x2, OuterSize = 0x4 };
    // The engine sizing the browser to its content: limited to
    // kMaxWidth x kMaxHeight.
    void SizeBrowserTo(int cx, int cy);
    void SetDimensions(unsigned flags, int x, int y, int cx, int cy);
    void GetDimensions(unsigned flags, int* x, int* y, int* cx, int* cy) const;

private:
    static void PageGeometryChanged(WebKitWindowProperties* properties, GParamSpec*, gpointer self);
    void TellPageInnerHeight();
    void RunInPage(const std::string& script) const;

    Browser& browser;
    WebKitWindowProperties* properties;
    int positionX = 0, positionY = 0;
    int innerWidth = 0, innerHeight = 0;
    int outerWidth = 0, outerHeight = 0;
    bool toldPageInnerHeight = false;
};

} // namespace Impl
} // namespace OSGK
