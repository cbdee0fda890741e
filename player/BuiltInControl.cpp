// SPDX-License-Identifier: LGPL-2.1-or-later
#include "BuiltInControl.h"

#include "BrowserWrapper.h"
#include "KestuWindow.h"
#include "KestuWindowManager.h"
#include "Protocol.h"
#include "StatusEvents.h"
#include "WindowLifetimes.h"

#include <cmath>

using protocol::EventType;

BuiltInControl::BuiltInControl(BrowserWrapper& scriptHost, StatusEvents& status, std::function<void()> endPlayback)
    : scriptHost(scriptHost), status(status), endPlayback(std::move(endPlayback))
{
    // From here on, media state changes arrive in MediaStateChanged; the destructor unregisters
    // before the object goes.
    OSGK::SetMediaListener(this);
}

BuiltInControl::~BuiltInControl()
{
    OSGK::SetMediaListener(nullptr);
    // Removing a pending grace timer keeps GraceOver from running on a destroyed object.
    if (endTimer)
        g_source_remove(endTimer);
}

BuiltInControl::Mode BuiltInControl::CurrentMode()
{
    // The property's string form decides the mode: empty, "undefined" and "null" are unset,
    // "false" and "0" are off, "status" keeps only the reports, and any other value, such as
    // "true" or "1", turns it fully on.
    const std::string mode = scriptHost.GetStringKestuProp("builtInControl", "");
    if (mode.empty() || mode == "undefined" || mode == "null")
        return Mode::Unset;
    if (mode == "false" || mode == "0")
        return Mode::Off;
    if (mode == "status")
        return Mode::StatusOnly;
    return Mode::On;
}

bool BuiltInControl::Takes(const char* handler)
{
    mainThread.Check();
    // Nothing is taken before the first media state report, so commands go to the script until the
    // page follows an element.
    if (!following)
        return false;
    const Mode mode = CurrentMode();
    return (mode == Mode::On || mode == Mode::Unset) && !scriptHost.HasHandler(handler);
}

void BuiltInControl::Run(OSGK::MediaCommand command, int value)
{
    mainThread.Check();
    OSGK::ControlMedia(command, value);
}

void BuiltInControl::FollowActiveWindow()
{
    mainThread.Check();
    KestuWindow* active = KestuWindowManager::GetInstance()->GetActiveWindow();
    const uint64_t serial = window_lifetimes::SerialOf(active);
    // The per-iteration call returns here while the active window's serial is unchanged;
    // FollowMedia runs only on a change.
    if (serial == followedWindow)
        return;
    followedWindow = serial;
    if (active && active->GetWidget())
        active->GetWidget()->FollowMedia();
}

bool BuiltInControl::Reports()
{
    switch (CurrentMode()) {
    case Mode::Off:
        return false;
    case Mode::StatusOnly:
    case Mode::On:
        return true;
    case Mode::Unset:
        break;
    }
    return !(scriptHost.HasHandler("onPlay") && scriptHost.HasHandler("onPause"));
}

void BuiltInControl::MediaStateChanged(const OSGK::MediaState& state)
{
    mainThread.Check();
    following = true;
    if (!Reports()) {
        // Not reporting also cancels a pending end, so the grace timer never ends playback for a
        // script that reports itself.
        WatchForEnd(false);
        return;
    }
    Report(state);
    WatchForEnd(state.ended);
}

void BuiltInControl::Report(const OSGK::MediaState& state)
{
    if (!toldCapabilities) {
        toldCapabilities = true;
        status.Send(EventType::CanPause, 1);
        status.Send(EventType::CanSetVolume, 1);
    }
    const bool live = std::isinf(state.duration);
    // An unknown (negative) duration sends nothing; the first known duration always sends CANSKIP,
    // since toldCanSkip starts empty.
    if (state.duration >= 0 && toldCanSkip != !live) {
        toldCanSkip = !live;
        status.Send(EventType::CanSkip, !live);
    }
    // For example, 123.6 s gives DURATION 124; a live stream's infinite duration gives -1, which
    // is never sent.
    const int duration = live || state.duration < 0 ? -1 : static_cast<int>(std::lround(state.duration));
    if (duration >= 0 && duration != toldDuration) {
        toldDuration = duration;
        status.Send(EventType::Duration, duration);
    }
    // Whole seconds, rounded down: 12.9 s is TIME 12, so one event is sent per second of playback
    // and one on each seek.
    const int time = static_cast<int>(std::floor(state.time));
    if (time != toldTime) {
        toldTime = time;
        status.Send(EventType::Time, time);
    }
    // An element that ended paused itself: that is the end, not a pause.
    if (state.ended || toldPaused == state.paused || (!toldPaused && !state.paused))
        return;
    // With nothing told yet, playing sends no RESUMED; the first PAUSED comes with the first
    // pause, and later changes alternate.
    toldPaused = state.paused;
    status.Send(state.paused ? EventType::Paused : EventType::Resumed);
}

void BuiltInControl::WatchForEnd(bool ended)
{
    if (!ended) {
        if (endTimer)
            g_source_remove(endTimer);
        endTimer = 0;
        return;
    }
    // A timer already pending is kept, so the grace counts from the first ended report, not the
    // latest.
    if (!endTimer)
        endTimer = g_timeout_add_seconds(kEndGraceSeconds, GraceOver, this);
}

gboolean BuiltInControl::GraceOver(gpointer self)
{
    BuiltInControl* control = static_cast<BuiltInControl*>(self);
    // Cleared first: the source is removed on return, and neither WatchForEnd nor the destructor
    // may remove it again.
    control->endTimer = 0;
    control->endPlayback();
    return G_SOURCE_REMOVE;
}
