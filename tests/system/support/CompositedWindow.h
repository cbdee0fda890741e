// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "FrameHost.h"

#include <cstdlib>

// After the test's own headers: Xlib's macros (None, Bool) would rename
// gtest's names.
#include <X11/Xlib.h>

// The client takes compositing mode from its environment when it is made,
// the player from the environment it is started with.
struct CompositingEnvironment {
    CompositingEnvironment() { setenv("KESTU_USE_XCOMPOSITE", "1", 1); }
    ~CompositingEnvironment() { unsetenv("KESTU_USE_XCOMPOSITE"); }
};

// The X window a compositing host shows: the image the client hands out is
// the window's id, not pixels. It is redirected off screen when it is first
// seen and read from its pixmap, as a compositing host gets it.
class ShownWindow {
public:
    explicit ShownWindow(FlashClient* client);
    ~ShownWindow();
    ShownWindow(const ShownWindow&) = delete;
    ShownWindow& operator=(const ShownWindow&) = delete;

    // The display is open and composites.
    bool Ready() const { return composites; }
    // The shown window's picture; an empty frame when there is none yet or
    // it cannot be read.
    HostFrame Read();

private:
    FlashClient* client;
    Display* display;
    bool composites = false;
    Window redirected = 0;
};
