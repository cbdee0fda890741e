// SPDX-License-Identifier: LGPL-2.1-or-later
#include "PageProcesses.h"

#include "WebProcesses.h"

// Gives the same list as WebProcessesOf.
std::vector<pid_t> PageProcessesOf(pid_t player)
{
    return WebProcessesOf(player);
}
