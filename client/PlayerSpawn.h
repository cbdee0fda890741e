// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "OpenFailure.h"
#include "PlayerLaunch.h"

#include <string>
#include <sys/types.h>

// A started player: its process and the client's ends of its pipes, each
// close-on-exec. execReportFd (non-blocking) has the errno of a failed exec
// once the child has ended, and nothing when the program ran.
struct SpawnedPlayer {
    pid_t pid = -1;
    int eventReadFd = -1;
    int commandWriteFd = -1;
    int execReportFd = -1;
};

// Forks and runs launch.program in directory (none when empty; a change that
// fails leaves the host's), with the command pipe as its standard input, the
// event pipe as its standard output, the host's standard error, no other
// descriptor and no signal blocked. A program that cannot be run writes the
// exec failure line into the event pipe and exits with status 127. Fills
// *player, or returns the step that failed with nothing left open. Called
// on the opening thread.
OpenFailure SpawnPlayer(const PlayerLaunch& launch, const std::string& directory, SpawnedPlayer* player);
