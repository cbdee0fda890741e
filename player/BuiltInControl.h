// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "ThreadAffinity.h"
#include "osgk/MediaControl.h"

#include <glib.h>

#include <cstdint>
#include <functional>
#include <optional>

class BrowserWrapper;
class StatusEvents;

// The player's own control of the media element it shows, for pages whose
// control script does not drive the element itself (most pages have none).
// It has the page follow the element of the active window, takes the
// playback commands the script has no handler for, and reports the
// element's state to the host: CANPAUSE, CANSKIP and CANSETVOLUME, DURATION
// (none for a live stream, which cannot skip either), TIME at each second
// of media time, PAUSED and RESUMED, and the end of playback once the
// element has ended and no other started within kEndGraceSeconds.
//
// The control script steers it with kestu.builtInControl: false turns it
// off; "status" keeps the reports and leaves every command to the script;
// true reports and takes the commands the script has no handler for.
// Unset, it takes those commands too, and reports unless the script
// handles both onPlay and onPause (such a script reports itself).
//
// Main thread, which makes the player.
class BuiltInControl : public OSGK::MediaListener {
public:
    // A followed element that ended is the end of playback when nothing
    // has started playing this many seconds later.
    static constexpr guint kEndGraceSeconds = 4;

    BuiltInControl(BrowserWrapper& scriptHost, StatusEvents& status, std::function<void()> endPlayback);
    ~BuiltInControl();
    BuiltInControl(const BuiltInControl&) = delete;
    BuiltInControl& operator=(const BuiltInControl&) = delete;

    // True when the command raising handler is the built-in control's: the
    // script has no such handler and leaves commands to it, and the page
    // follows an element.
    bool Takes(const char* handler);
    void Run(OSGK::MediaCommand command, int value = 0);
    // After every iteration of the main loop: the page follows a new active
    // window's element.
    void FollowActiveWindow();

    void MediaStateChanged(const OSGK::MediaState& state) override;

private:
    enum class Mode { Off, StatusOnly, On, Unset };
    Mode CurrentMode();
    bool Reports();
    void Report(const OSGK::MediaState& state);
    void WatchForEnd(bool ended);
    static gboolean GraceOver(gpointer self);

    const ThreadAffinity mainThread;
    BrowserWrapper& scriptHost;
    StatusEvents& status;
    const std::function<void()> endPlayback;
    uint64_t followedWindow = 0;
    // The page has reported a followed element.
    bool following = false;
    guint endTimer = 0;
    // What the host was told last.
    bool toldCapabilities = false;
    std::optional<bool> toldCanSkip;
    std::optional<bool> toldPaused;
    int toldDuration = -1;
    int toldTime = -1;
};
