#include "ProcessCpu.h"

#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

namespace {

double Seconds(const timeval& value)
{
    return value.tv_sec + value.tv_usec / 1e6;
}

struct ProcessStat {
    std::string name;
    long parent = 0;
    double cpuSeconds = 0;
};

// Name, parent and utime + stime of /proc/<pid>/stat; false when it cannot
// be read.
bool ReadStat(const std::string& pid, ProcessStat& stat)
{
    std::ifstream file("/proc/" + pid + "/stat");
    std::string line;
    if (!std::getline(file, line))
        return false;
    size_t open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos)
        return false;
    stat.name = line.substr(open + 1, close - open - 1);
    std::istringstream rest(line.substr(close + 2));
    std::string state;
    rest >> state >> stat.parent;
    std::string skipped;
    for (int field = 5; field < 14; ++field)
        rest >> skipped;
    unsigned long user = 0, system = 0;
    rest >> user >> system;
    stat.cpuSeconds = static_cast<double>(user + system) / sysconf(_SC_CLK_TCK);
    return true;
}

// Whether process is parent, or a sandbox launcher (bubblewrap, up to two
// in a row) that parent started: the engine's sandboxed web process is
// started through them.
bool IsOrLaunchedBy(long process, pid_t parent)
{
    for (int launchers = 0; process != parent; ++launchers) {
        ProcessStat launcher;
        if (launchers == 2 || !ReadStat(std::to_string(process), launcher) || launcher.name != "bwrap")
            return false;
        process = launcher.parent;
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
        ProcessStat stat;
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9' || !ReadStat(entry->d_name, stat))
            continue;
        if (stat.name.rfind(childName, 0) == 0 && IsOrLaunchedBy(stat.parent, parent))
            visit(static_cast<pid_t>(std::atol(entry->d_name)), stat);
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
    ForEachChild(parent, childName, [&](pid_t, const ProcessStat& stat) { total += stat.cpuSeconds; });
    return total;
}

double ProcessCpuSeconds(pid_t pid)
{
    ProcessStat stat;
    return ReadStat(std::to_string(pid), stat) ? stat.cpuSeconds : 0;
}

pid_t FindChild(pid_t parent, const std::string& childName)
{
    pid_t found = -1;
    ForEachChild(parent, childName, [&](pid_t pid, const ProcessStat&) { found = pid; });
    return found;
}
