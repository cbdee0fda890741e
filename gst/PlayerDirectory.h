// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <string>

// Where the element finds the player's run directory when its
// player-directory property is not set: the environment's KESTU_PLAYER_DIR,
// else the run directory installed beside the plugin (the plugin in
// lib/gstreamer-1.0, the player in lib/kestu), else the run directory of
// the build tree the plugin was built in. Any thread.
namespace player_directory {

// The name of the player program that flashclient starts there.
std::string ProgramName();

std::string Default();

// An error for the application when folder holds no player program; empty
// when it holds one.
std::string Check(const std::string& folder);

} // namespace player_directory
