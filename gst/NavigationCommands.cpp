// SPDX-License-Identifier: LGPL-2.1-or-later
#include "NavigationCommands.h"

#include <gst/video/navigation.h>

namespace {

// One key name, as navigation key events carry it, paired with the player command it triggers.
struct KeyCommand {
    const char* key;
    PlayerCommand command;
};

// Searched front to back, and the first match wins. Several names share a command, such as Return
// and KP_Enter both meaning Play, and names compare case-sensitively.
constexpr KeyCommand kKeys[] = {
    {"Left", PlayerCommand::StepBack},
    {"Right", PlayerCommand::StepForward},
    {"Up", PlayerCommand::BigStepForward},
    {"Down", PlayerCommand::BigStepBack},
    {"Return", PlayerCommand::Play},
    {"KP_Enter", PlayerCommand::Play},
    {"space", PlayerCommand::PlayOrPause},
    {"plus", PlayerCommand::VolumeUp},
    {"KP_Add", PlayerCommand::VolumeUp},
    {"minus", PlayerCommand::VolumeDown},
    {"KP_Subtract", PlayerCommand::VolumeDown},
    {"XF86AudioPlay", PlayerCommand::PlayOrPause},
    {"XF86AudioPause", PlayerCommand::Pause},
    {"XF86AudioStop", PlayerCommand::Pause},
    {"XF86AudioNext", PlayerCommand::BigStepForward},
    {"XF86AudioPrev", PlayerCommand::BigStepBack},
    {"XF86AudioForward", PlayerCommand::StepForward},
    {"XF86AudioRewind", PlayerCommand::StepBack},
    {"XF86AudioRaiseVolume", PlayerCommand::VolumeUp},
    {"XF86AudioLowerVolume", PlayerCommand::VolumeDown},
    {"XF86AudioMute", PlayerCommand::Mute},
};

} // namespace

// Linear scan of the table; any name not listed, including an empty one, gives
// PlayerCommand::None.
PlayerCommand CommandForKey(const std::string& keyName)
{
    for (const KeyCommand& entry : kKeys)
        if (keyName == entry.key)
            return entry.command;
    return PlayerCommand::None;
}

PlayerCommand CommandForNavigationCommand(int navigationCommand)
{
    // The command arrives as a plain int. The arrow and activate commands go through the key
    // table, so changing Left, Right, Up, Down or Return there changes them too; any other command
    // gives None.
    switch (static_cast<GstNavigationCommand>(navigationCommand)) {
    case GST_NAVIGATION_COMMAND_LEFT: return CommandForKey("Left");
    case GST_NAVIGATION_COMMAND_RIGHT: return CommandForKey("Right");
    case GST_NAVIGATION_COMMAND_UP: return CommandForKey("Up");
    case GST_NAVIGATION_COMMAND_DOWN: return CommandForKey("Down");
    case GST_NAVIGATION_COMMAND_ACTIVATE: return CommandForKey("Return");
    default: return PlayerCommand::None;
    }
}
