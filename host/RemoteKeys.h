// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "RemoteCommand.h"

#include <optional>

// The keys of a remote control as both host programs read them.
enum class RemoteKey { Left, Right, Up, Down, Enter, Space, Plus, Minus, Snapshot, Quit };

// What each key sends: Left and Right a small step back and forward, Up and
// Down a big step forward and back, Enter play, space pause or (when the
// player said it paused) play, + and - the volume in steps of 10 from 100.
class RemoteKeys {
public:
    std::optional<RemoteCommand> CommandFor(RemoteKey key, bool paused);

private:
    int volume = 100;
};

extern const char* const kRemoteKeysHelp;
