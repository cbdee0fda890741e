// SPDX-License-Identifier: LGPL-2.1-or-later
#include "CompositedWindow.h"

#include <cstdint>
#include <cstring>

#include <X11/Xutil.h>
#include <X11/extensions/Xcomposite.h>

namespace {

HostFrame ReadWindow(Display* display, Window window)
{
    HostFrame frame;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.width <= 0 || attributes.height <= 0)
        return frame;
    // A pixmap named from the redirected window. It is freed right after XGetImage, which has
    // already copied its pixels into the image.
    const Pixmap pixmap = XCompositeNameWindowPixmap(display, window);
    XImage* image = XGetImage(display, pixmap, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    XFreePixmap(display, pixmap);
    if (!image)
        return frame;
    frame.width = attributes.width;
    frame.height = attributes.height;
    frame.pitch = frame.width * 4;
    frame.pixels.resize(static_cast<size_t>(frame.pitch) * frame.height);
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            // Alpha is forced to 0xFF, so these words compare like the host's 0xAARRGGBB pixels.
            const uint32_t word = 0xFF000000u | static_cast<uint32_t>(XGetPixel(image, x, y));
            std::memcpy(frame.pixels.data() + static_cast<size_t>(y) * frame.pitch + x * 4, &word, 4);
        }
    XDestroyImage(image);
    return frame;
}

} // namespace

ShownWindow::ShownWindow(FlashClient* client) : client(client), display(XOpenDisplay(nullptr))
{
    int event = 0, error = 0;
    // False when the display cannot be opened or lacks the extension; Read then always returns an
    // empty frame.
    composites = display && XCompositeQueryExtension(display, &event, &error);
}

ShownWindow::~ShownWindow()
{
    if (display)
        XCloseDisplay(display);
}

HostFrame ShownWindow::Read()
{
    if (!composites)
        return HostFrame();
    // The lock is held only while fetching the image, which here is the window's id cast through
    // uintptr_t.
    FlashLockImage(client);
    const Window window = static_cast<Window>(reinterpret_cast<uintptr_t>(FlashGetImage(client)));
    FlashUnlockImage(client);
    if (!window)
        return HostFrame();
    // redirected remembers the last window, so each new window is redirected once, when it is
    // first seen.
    if (window != redirected) {
        XCompositeRedirectWindow(display, window, CompositeRedirectAutomatic);
        redirected = window;
    }
    return ReadWindow(display, window);
}
