// SPDX-License-Identifier: LGPL-2.1-or-later
#include "SourceControl.h"

#include "KestuSrcDebug.h"
#include "NavigationCommands.h"

#include "flashclient.h"

#include <gst/video/navigation.h>

#include <algorithm>
#include <cmath>

#define GST_CAT_DEFAULT kestu_src_debug

int VolumePercent(const SourceState& s)
{
    return s.mute ? 0 : static_cast<int>(std::lround(std::clamp(s.volume, 0.0, 1.0) * 100));
}

// Reads the percent under the lock but calls the client after releasing it. When the session is
// closed nothing is sent; the setting stays for the next open.
void SendVolume(SourceState& s)
{
    int percent;
    {
        std::lock_guard<std::mutex> hold(s.settingsLock);
        percent = VolumePercent(s);
    }
    if (s.session.IsOpen())
        FlashSetVolume(s.session.Client(), percent);
}

namespace {

constexpr double kVolumeStep = 0.1;

// Does nothing while the session is closed or for None, so commands sent before an open are
// dropped rather than queued.
void ApplyCommand(GstKestuSrc* self, PlayerCommand command)
{
    SourceState& s = *self->state;
    if (!s.session.IsOpen() || command == PlayerCommand::None)
        return;
    GST_DEBUG_OBJECT(self, "navigation command %d", static_cast<int>(command));
    switch (command) {
    case PlayerCommand::Play: FlashPlay(s.session.Client()); break;
    case PlayerCommand::Pause: FlashPause(s.session.Client()); break;
    case PlayerCommand::PlayOrPause:
        // Decides by the last paused or resumed event the player sent, not by the element's state.
        if (s.session.Events().Paused())
            FlashPlay(s.session.Client());
        else
            FlashPause(s.session.Client());
        break;
    // The step functions' flag asks for a step backwards.
    case PlayerCommand::StepForward: FlashSmallStep(s.session.Client(), false); break;
    case PlayerCommand::StepBack: FlashSmallStep(s.session.Client(), true); break;
    case PlayerCommand::BigStepForward: FlashBigStep(s.session.Client(), false); break;
    case PlayerCommand::BigStepBack: FlashBigStep(s.session.Client(), true); break;
    case PlayerCommand::VolumeUp:
    case PlayerCommand::VolumeDown:
    case PlayerCommand::Mute: {
        const char* changed;
        {
            std::lock_guard<std::mutex> hold(s.settingsLock);
            if (command == PlayerCommand::Mute) {
                s.mute = !s.mute;
                changed = "mute";
            } else {
                const double step = command == PlayerCommand::VolumeUp ? kVolumeStep : -kVolumeStep;
                // Rounds to a tenth after the step, so a volume set to 0.34 steps up to 0.44,
                // which rounds to 0.4. 1.0 plus a step gives 1.1, which is clamped back to 1.0.
                s.volume = std::clamp(std::round((s.volume + step) * 10) / 10, 0.0, 1.0);
                changed = "volume";
            }
        }
        // The lock is released before SendVolume, which takes the same non-recursive mutex again.
        // The notify comes after the send, so a listener reading the property sees the new value.
        SendVolume(s);
        g_object_notify(G_OBJECT(self), changed);
        break;
    }
    case PlayerCommand::None: break;
    }
}

// A pointer position in the picture, or false when it lies outside it.
bool PicturePoint(SourceState& s, double x, double y, int* px, int* py)
{
    // Floors the coordinates, so 0.9 gives 0 and -0.5 gives -1, which is rejected. The bounds are
    // the current layout's size, read under the lock. *px and *py are written even when the point
    // lies outside.
    std::lock_guard<std::mutex> hold(s.settingsLock);
    *px = static_cast<int>(std::floor(x));
    *py = static_cast<int>(std::floor(y));
    return *px >= 0 && *py >= 0 && *px < GST_VIDEO_INFO_WIDTH(&s.video) && *py < GST_VIDEO_INFO_HEIGHT(&s.video);
}

} // namespace

// Returns true for key presses, commands, button presses and pointer moves even when nothing is
// sent: a closed session, an unknown key, or a point outside the picture. Every other navigation
// type, such as releases, gives false.
bool HandleNavigation(GstKestuSrc* self, GstEvent* event)
{
    SourceState& s = *self->state;
    const char* key = nullptr;
    gint button = 0;
    gdouble x = 0, y = 0;
    GstNavigationCommand navigationCommand;
    int px, py;
    switch (gst_navigation_event_get_type(event)) {
    case GST_NAVIGATION_EVENT_KEY_PRESS:
        if (gst_navigation_event_parse_key_event(event, &key) && key)
            ApplyCommand(self, CommandForKey(key));
        return true;
    case GST_NAVIGATION_EVENT_COMMAND:
        if (gst_navigation_event_parse_command(event, &navigationCommand))
            ApplyCommand(self, CommandForNavigationCommand(navigationCommand));
        return true;
    case GST_NAVIGATION_EVENT_MOUSE_BUTTON_PRESS:
        // Only presses of button 1 are sent as clicks.
        if (gst_navigation_event_parse_mouse_button_event(event, &button, &x, &y) && button == 1 &&
            PicturePoint(s, x, y, &px, &py) && s.session.IsOpen())
            FlashSendMouseClick(s.session.Client(), px, py);
        return true;
    case GST_NAVIGATION_EVENT_MOUSE_MOVE:
        if (gst_navigation_event_parse_mouse_move_event(event, &x, &y) && PicturePoint(s, x, y, &px, &py) && s.session.IsOpen())
            FlashSendMouseMove(s.session.Client(), px, py);
        return true;
    default:
        return false;
    }
}
