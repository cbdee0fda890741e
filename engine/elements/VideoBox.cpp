// SPDX-License-Identifier: LGPL-2.1-or-later
#include "VideoBox.h"

#include <algorithm>
#include <cstring>

namespace OSGK {
namespace Impl {

PlacedFrame PlaceFrame(const VideoBox& box, double frameWidth, double frameHeight, double boxWidth, double boxHeight)
{
    // The smaller of the two ratios makes the whole frame fit; Contain and ScaleDown both use it,
    // e.g. a 1920x1080 frame in an 800x600 box gives min(0.4167, 0.5556), so 800x450.
    const double containScale = std::min(boxWidth / frameWidth, boxHeight / frameHeight);
    PlacedFrame placed;
    switch (box.fit) {
    case ObjectFit::Fill:
        // Fill stretches the frame to the box, so object-position has no effect.
        return {0, 0, boxWidth, boxHeight};
    case ObjectFit::Contain:
        placed.width = frameWidth * containScale;
        placed.height = frameHeight * containScale;
        break;
    case ObjectFit::Cover: {
        // The larger ratio makes the frame cover the box: the same example gives 0.5556, so about
        // 1067x600, overflowing sideways.
        const double scale = std::max(boxWidth / frameWidth, boxHeight / frameHeight);
        placed.width = frameWidth * scale;
        placed.height = frameHeight * scale;
        break;
    }
    case ObjectFit::None:
        placed.width = frameWidth;
        placed.height = frameHeight;
        break;
    case ObjectFit::ScaleDown: {
        // Capping at 1 means ScaleDown shrinks a frame like Contain but never enlarges it.
        const double scale = std::min(1.0, containScale);
        placed.width = frameWidth * scale;
        placed.height = frameHeight * scale;
        break;
    }
    }
    // Free space is negative when the frame overflows, so x or y goes below 0; the 800x450 frame
    // at the default 50% gets y = 150 * 0.5 = 75.
    placed.x = (boxWidth - placed.width) * box.x.percent / 100 + box.x.pixels;
    placed.y = (boxHeight - placed.height) * box.y.percent / 100 + box.y.pixels;
    return placed;
}

PlacedFrame PlaceFrameInElement(const VideoBox& box, double frameWidth, double frameHeight, double elementWidth,
                                double elementHeight)
{
    const ContentBox& content = box.content;
    if (content.width <= 0 || content.height <= 0)
        return PlaceFrame(box, frameWidth, frameHeight, elementWidth, elementHeight);
    PlacedFrame placed = PlaceFrame(box, frameWidth, frameHeight, content.width, content.height);
    // Shifts the frame from content-box coordinates into the element's own.
    placed.x += content.left;
    placed.y += content.top;
    return placed;
}

ObjectFit ObjectFitNamed(const char* name)
{
    if (std::strcmp(name, "cover") == 0)
        return ObjectFit::Cover;
    if (std::strcmp(name, "fill") == 0)
        return ObjectFit::Fill;
    if (std::strcmp(name, "none") == 0)
        return ObjectFit::None;
    if (std::strcmp(name, "scale-down") == 0)
        return ObjectFit::ScaleDown;
    return ObjectFit::Contain;
}

} // namespace Impl
} // namespace OSGK
