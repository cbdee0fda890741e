// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "ThreadAffinity.h"

class FrameOutput;
class KestuWindow;
class KestuWindowManager;

#include <vector>

// Once a main-loop tick, looks over the plug-in windows on view (the
// full-screen windows and the active window, or every window in
// render-browser mode, in ascending Z order): asks each element for what it
// shows now, says which of them need their pictures, announces a frame when
// one changed or render-browser mode painted the page, and tells the host
// which X window the frame shows. A window's pixels reach the frame when they
// are drawn (CopyPluginImage, the video tap), not here. Main thread, which
// makes the player.
class WindowCompositor {
public:
    explicit WindowCompositor(FrameOutput& frame) : frame(frame) {}

    // True when a window on view had changed since the last tick.
    bool Compose(bool renderBrowser);
    // The host is told which X window the frame shows.
    void RecordShownWindow(KestuWindow& window);

private:
    std::vector<KestuWindow*> WindowsToCompose(KestuWindowManager& manager, bool renderBrowser) const;

    const ThreadAffinity mainThread;
    FrameOutput& frame;
};
