// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <string>

// Where the host programs find the player's run directory and the bundled
// demo: beside the program as installed (bin/ → the player directory and
// share/kestu/demo), or else in the build tree they were built in.
namespace run_locations {

// The name of the player program that flashclient starts in the run directory.
std::string PlayerProgramName();

// The run directory: `chosen` when given, else the environment's
// KESTU_PLAYER_DIR, else the installed or build-tree one.
std::string PlayerFolder(const std::string& chosen);

// The bundled demo site.
std::string DemoFolder();

} // namespace run_locations
