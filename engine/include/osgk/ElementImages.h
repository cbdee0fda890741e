#pragma once

#include "PluginImageCopy.h"

class KestuWindow;

namespace OSGK {

// Where the engine hands what it captured of a page element: the window of
// the element, the captured pixels, and which part of the window they are.
// The player passes them through the same copy as plug-in drawing.
using ElementImageSink = void (*)(KestuWindow* window, const PluginImage& image, const DrawnRect& drawn);

// Process-wide; without a sink, captures go nowhere.
void SetElementImageSink(ElementImageSink sink);

} // namespace OSGK
