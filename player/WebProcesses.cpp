// SPDX-License-Identifier: LGPL-2.1-or-later
#include "WebProcesses.h"

#include "ProcessStat.h"

#include <dirent.h>

#include <cstdlib>

namespace {

// As /proc names them (truncated to 15 characters).
constexpr const char* kWebProcessName = "WebKitWebProces";

} // namespace

bool IsWebProcessOf(pid_t pid, pid_t player)
{
    const std::optional<ProcessStat> stat = ReadProcessStat(pid);
    // Zombies are excluded: a process that has exited but not yet been reaped still lists under
    // /proc, with state 'Z'.
    if (!stat || stat->name != kWebProcessName || stat->state == 'Z')
        return false;
    return IsOrStartedThrough(stat->parent, player, kSandboxLauncher, kMostSandboxLaunchers);
}

std::vector<pid_t> WebProcessesOf(pid_t player)
{
    std::vector<pid_t> found;
    DIR* proc = opendir("/proc");
    // If /proc cannot be opened the loop never runs and an empty list is returned; names such as
    // "self" or "sys" parse to 0 through atol and fail the pid > 0 test.
    for (dirent* entry; proc && (entry = readdir(proc));) {
        const pid_t pid = static_cast<pid_t>(std::atol(entry->d_name));
        if (pid > 0 && IsWebProcessOf(pid, player))
            found.push_back(pid);
    }
    if (proc)
        closedir(proc);
    return found;
}
