// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <sys/types.h>

#include <vector>

// The engine's web processes of a player, found through /proc: live
// processes of the web process's name whose parent is the player, or is the
// sandbox's launcher (bubblewrap, one or two of them in a row) that the
// player started. Any thread.
bool IsWebProcessOf(pid_t pid, pid_t player);
std::vector<pid_t> WebProcessesOf(pid_t player);
