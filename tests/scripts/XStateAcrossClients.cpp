// SPDX-License-Identifier: LGPL-2.1-or-later
// Marks the display's root window, leaves as its only client, comes back and
// looks for the mark: an X server that reset itself in between has lost it.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

constexpr const char* kMarkName = "KESTU_STATE_ACROSS_CLIENTS";

// A connection made while the server resets is dropped: try again for a while.
Display* Connect()
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
        if (Display* display = XOpenDisplay(nullptr))
            return display;
        if (std::chrono::steady_clock::now() > deadline)
            return nullptr;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

}  // namespace

int main()
{
    Display* first = Connect();
    if (!first) {
        std::fputs("no X display\n", stderr);
        return 2;
    }
    const unsigned char mark[] = "kept";
    XChangeProperty(first, DefaultRootWindow(first), XInternAtom(first, kMarkName, False), XA_STRING, 8,
                    PropModeReplace, mark, sizeof mark - 1);
    XSync(first, False);
    XCloseDisplay(first);

    Display* second = Connect();
    if (!second) {
        std::fputs("the X display could not be reached again\n", stderr);
        return 2;
    }
    const Atom name = XInternAtom(second, kMarkName, True);
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long left = 0;
    unsigned char* value = nullptr;
    const bool kept = name != None &&
                      XGetWindowProperty(second, DefaultRootWindow(second), name, 0, 16, False, XA_STRING, &type,
                                         &format, &items, &left, &value) == Success &&
                      items == sizeof mark - 1;
    if (value)
        XFree(value);
    XCloseDisplay(second);
    if (!kept) {
        std::fputs("the X server reset itself when its last client left\n", stderr);
        return 1;
    }
    return 0;
}
