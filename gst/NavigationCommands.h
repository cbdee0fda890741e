// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <string>

// What a GStreamer application's navigation events ask of the player. The
// keys mean what they mean to kestu-play: Left and Right a small step back
// and forward, Up and Down a big step forward and back, Return play, space
// pause or (when the player said it paused) play, + and - the volume in
// steps of a tenth. The media keys do the same as their like: play/pause,
// stop (pause), next and previous (big steps), forward and rewind (small
// steps), volume up, down and mute. The navigation commands left, right,
// up, down and activate are taken as the keys of the same names.
enum class PlayerCommand {
    None,
    Play,
    Pause,
    PlayOrPause,
    StepForward,
    StepBack,
    BigStepForward,
    BigStepBack,
    VolumeUp,
    VolumeDown,
    Mute,
};

// Pure functions, for any thread.

// The command of a key, by its X key name as navigation events carry it
// ("Left", "Return", "space", "XF86AudioPlay"); None for other keys.
PlayerCommand CommandForKey(const std::string& keyName);

// The command of a GstNavigationCommand; None for others.
PlayerCommand CommandForNavigationCommand(int navigationCommand);
