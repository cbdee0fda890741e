// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

// Where a VIDEO's frame lies in the element's box, as the page's
// `object-fit` and `object-position` place it. Plain values, any thread.

namespace OSGK {
namespace Impl {

enum class ObjectFit { Contain, Cover, Fill, None, ScaleDown };

// One axis of `object-position`: `percent` of the free space (the box less
// the frame's placed size) plus `pixels`.
struct ObjectPositionAxis {
    double percent = 50;
    double pixels = 0;
};

// The element's content box (inside its border and padding), in its
// pixels; a width of 0 stands for the whole element.
struct ContentBox {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
};

struct VideoBox {
    ObjectFit fit = ObjectFit::Contain;
    ObjectPositionAxis x;
    ObjectPositionAxis y;
    ContentBox content;
};

// A rectangle in the element's pixels; it may reach beyond the box (cover,
// none), which clips it.
struct PlacedFrame {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

// The frame's place in a box of `boxWidth` x `boxHeight`; sizes above 0.
PlacedFrame PlaceFrame(const VideoBox& box, double frameWidth, double frameHeight, double boxWidth, double boxHeight);
// The frame's place in an element of `elementWidth` x `elementHeight`: in
// its content box.
PlacedFrame PlaceFrameInElement(const VideoBox& box, double frameWidth, double frameHeight, double elementWidth,
                                double elementHeight);

// `object-fit`'s computed value; contain for anything else.
ObjectFit ObjectFitNamed(const char* name);

} // namespace Impl
} // namespace OSGK
