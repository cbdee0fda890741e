// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <sys/types.h>

#include <vector>

// The live (not yet reaped) web processes of the engine that the player
// started, directly or through the sandbox's launcher (player/WebProcesses).
std::vector<pid_t> PageProcessesOf(pid_t player);
