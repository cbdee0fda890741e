// SPDX-License-Identifier: LGPL-2.1-or-later
#include "ProcessCpu.h"

#include "ProcessStat.h"

#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>

namespace {

// For example, 2 s and 500000 µs give 2.5.
double Seconds(const timeval& value)
{
    return value.tv_sec + value.tv_usec / 1e6;
}

// Calls visit for every process whose parent is parent (or a sandbox
// launcher of parent's) and whose name begins with childName.
void ForEachChild(pid_t parent, const std::string& childName,
                  const std::function<void(pid_t, const ProcessStat&)>& visit)
{
    DIR* proc = opendir("/proc");
    if (!proc)
        return;
    while (dirent* entry = readdir(proc)) {
        // Only the numbered entries of /proc are processes.
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9')
            continue;
        const pid_t pid = static_cast<pid_t>(std::atol(entry->d_name));
        const std::optional<ProcessStat> stat = ReadProcessStat(pid);
        // rfind at position 0 is a prefix test on the command name.
        if (stat && stat->name.rfind(childName, 0) == 0 &&
            IsOrStartedThrough(stat->parent, parent, kSandboxLauncher, kMostSandboxLaunchers))
            visit(pid, *stat);
    }
    closedir(proc);
}

} // namespace

double OwnCpuSeconds()
{
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    // User plus system time of this process alone; RUSAGE_SELF leaves out its children.
    return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

double ChildrenCpuSeconds(const std::string& childName)
{
    return ChildrenCpuSeconds(getpid(), childName);
}

double ChildrenCpuSeconds(pid_t parent, const std::string& childName)
{
    double total = 0;
    // The sum over the children seen in this scan: a child that has ended by then adds nothing, so
    // callers take the difference of two scans.
    ForEachChild(parent, childName, [&](pid_t, const ProcessStat& stat) { total += stat.CpuSeconds(); });
    return total;
}

double ProcessCpuSeconds(pid_t pid)
{
    const std::optional<ProcessStat> stat = ReadProcessStat(pid);
    return stat ? stat->CpuSeconds() : 0;
}

pid_t FindChild(pid_t parent, const std::string& childName)
{
    pid_t found = -1;
    // When several children match, the last one the scan reaches is answered.
    ForEachChild(parent, childName, [&](pid_t pid, const ProcessStat&) { found = pid; });
    return found;
}
