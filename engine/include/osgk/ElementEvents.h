// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "osgk/IWindowWidget.h"

#include <cstdint>

namespace OSGK {

// An element's rectangle in the page, in page pixels.
struct ElementPlace {
    int x;
    int y;
    int width;
    int height;
};

// Hears of the embedded elements of every page (VIDEO, EMBED, OBJECT,
// IFRAME) as they come, move and go. Each element is the IWindowWidget its
// plug-in window talks to; it lives from ElementAppeared until
// ElementGone returns.
//
// The calls come on the browser's thread (the main thread), from inside the
// engine's own callbacks: a listener takes
// note and does its work later, from the main loop; it does not run the
// main loop, nor call into a browser, while it is called.
class ElementListener {
public:
    virtual void ElementAppeared(IWindowWidget& element, const ElementPlace& place) = 0;
    // The element now lies at `place`; its picture follows.
    virtual void ElementMoved(IWindowWidget& element, const ElementPlace& place) = 0;
    virtual void ElementGone(IWindowWidget& element) = 0;

protected:
    ~ElementListener() = default;
};

// What the engine drew of an element: 32-bit pixels (blue in the lowest
// byte, premultiplied alpha), rows bytesPerLine apart, that belong at
// (x, y) of the element. Valid only during the call.
struct ElementPicture {
    const uint8_t* pixels;
    int width;
    int height;
    int bytesPerLine;
    int x;
    int y;
};

// Receives the repainted part of an element: when the engine repaints part
// of it, or when the element's Invalidate and Update ask for it. Called
// from an idle callback of the engine, never from inside a frame lock.
class ElementPictureSink {
public:
    virtual void ElementRepainted(IWindowWidget& element, const ElementPicture& picture) = 0;

protected:
    ~ElementPictureSink() = default;
};

// Process-wide, for the elements of every browser; null for none.
void SetElementListener(ElementListener* listener);
void SetElementPictureSink(ElementPictureSink* sink);

// A VIDEO shown alone takes its frames from the engine's media pipeline
// rather than the page's painting when it can; with this on, every element
// is captured from the page (with what the page draws over it). Off at first.
void SetVideoFromPage(bool on);
bool IsVideoFromPage();

} // namespace OSGK
