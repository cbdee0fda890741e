#include "ProcessCpu.h"

#include "ProcessStat.h"

#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>

namespace {

double Seconds(const timeval& value)
{
    return value.tv_sec + value.tv_usec / 1e6;
}

double CpuSeconds(const ProcessStat& stat)
{
    return static_cast<double>(stat.cpuTicks) / sysconf(_SC_CLK_TCK);
}

// Whether process is parent, or a sandbox launcher (bubblewrap, up to two
// in a row) that parent started: the engine's sandboxed web process is
// started through them.
bool IsOrLaunchedBy(pid_t process, pid_t parent)
{
    for (int launchers = 0; process != parent; ++launchers) {
        const std::optional<ProcessStat> launcher = launchers < 2 ? ReadProcessStat(process) : std::nullopt;
        if (!launcher || launcher->name != "bwrap")
            return false;
        process = launcher->parent;
    }
    return true;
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
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9')
            continue;
        const pid_t pid = static_cast<pid_t>(std::atol(entry->d_name));
        const std::optional<ProcessStat> stat = ReadProcessStat(pid);
        if (stat && stat->name.rfind(childName, 0) == 0 && IsOrLaunchedBy(stat->parent, parent))
            visit(pid, *stat);
    }
    closedir(proc);
}

} // namespace

double OwnCpuSeconds()
{
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

double ChildrenCpuSeconds(const std::string& childName)
{
    return ChildrenCpuSeconds(getpid(), childName);
}

double ChildrenCpuSeconds(pid_t parent, const std::string& childName)
{
    double total = 0;
    ForEachChild(parent, childName, [&](pid_t, const ProcessStat& stat) { total += CpuSeconds(stat); });
    return total;
}

double ProcessCpuSeconds(pid_t pid)
{
    const std::optional<ProcessStat> stat = ReadProcessStat(pid);
    return stat ? CpuSeconds(*stat) : 0;
}

pid_t FindChild(pid_t parent, const std::string& childName)
{
    pid_t found = -1;
    ForEachChild(parent, childName, [&](pid_t pid, const ProcessStat&) { found = pid; });
    return found;
}
