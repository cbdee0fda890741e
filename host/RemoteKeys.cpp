// SPDX-License-Identifier: LGPL-2.1-or-later
#include "RemoteKeys.h"

#include <algorithm>

// Turns remote keys into RemoteCommands. The volume is kept in this object, starts at 100 and
// moves in tens, clamped to 0..100, before each volume command. For example, Minus twice sends VOL
// 90 and then VOL 80, and Plus at 100 sends VOL 100 again. Snapshot and Quit give no command.
const char* const kRemoteKeysHelp =
    "keys: Left/Right step back/forward, Up/Down big step forward/back, Enter play, "
    "space pause/resume, +/- volume, s snapshot, q quit";

namespace {

RemoteCommand Simple(RemoteCommand::Type type, int value = 0)
{
    RemoteCommand command;
    command.type = type;
    command.first = value;
    return command;
}

} // namespace

std::optional<RemoteCommand> RemoteKeys::CommandFor(RemoteKey key, bool paused)
{
    using Type = RemoteCommand::Type;
    switch (key) {
    case RemoteKey::Left: return Simple(Type::Back);
    case RemoteKey::Right: return Simple(Type::Skip);
    case RemoteKey::Up: return Simple(Type::BigSkip);
    case RemoteKey::Down: return Simple(Type::BigBack);
    case RemoteKey::Enter: return Simple(Type::Play);
    // The caller's paused state decides whether Space resumes or pauses.
    case RemoteKey::Space: return Simple(paused ? Type::Play : Type::Pause);
    case RemoteKey::Plus:
        volume = std::min(100, volume + 10);
        return Simple(Type::Volume, volume);
    case RemoteKey::Minus:
        volume = std::max(0, volume - 10);
        return Simple(Type::Volume, volume);
    default: return std::nullopt;
    }
}
