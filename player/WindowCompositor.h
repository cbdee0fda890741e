#pragma once

#include "ThreadAffinity.h"

class FrameOutput;
class KestuWindow;
class KestuWindowManager;

#include <vector>

// Composes the plug-in windows on view into the frame, once a main-loop
// tick: the full-screen windows and the active window, or every window in
// render-browser mode, in ascending Z order. Main thread, which makes the
// player.
class WindowCompositor {
public:
    explicit WindowCompositor(FrameOutput& frame) : frame(frame) {}

    // True when a window's pixels went into the frame.
    bool Compose(bool renderBrowser);
    // The host is told which X window the frame shows.
    void RecordShownWindow(KestuWindow& window);

private:
    std::vector<KestuWindow*> WindowsToCompose(KestuWindowManager& manager, bool renderBrowser) const;

    const ThreadAffinity mainThread;
    FrameOutput& frame;
};
