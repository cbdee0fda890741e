#include "WebProcesses.h"

#include <dirent.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// As /proc names them (truncated to 15 characters).
constexpr const char* kWebProcessName = "WebKitWebProces";
constexpr const char* kLauncherName = "bwrap";
// bubblewrap with a process-id namespace: the launcher, the namespace's
// first process, then the web process.
constexpr int kMostLaunchers = 2;

struct ProcessStat {
    std::string name;
    char state = 0;
    pid_t parent = 0;
};

bool ReadStat(pid_t pid, ProcessStat* stat)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(file, line))
        return false;
    const size_t open = line.find('('), close = line.rfind(')');
    int parent = 0;
    if (open == std::string::npos || close == std::string::npos ||
        std::sscanf(line.c_str() + close + 1, " %c %d", &stat->state, &parent) != 2)
        return false;
    stat->name = line.substr(open + 1, close - open - 1);
    stat->parent = static_cast<pid_t>(parent);
    return true;
}

} // namespace

bool IsWebProcessOf(pid_t pid, pid_t player)
{
    ProcessStat stat;
    if (!ReadStat(pid, &stat) || stat.name != kWebProcessName || stat.state == 'Z')
        return false;
    pid_t parent = stat.parent;
    for (int launchers = 0; parent != player; ++launchers) {
        ProcessStat launcher;
        if (launchers == kMostLaunchers || !ReadStat(parent, &launcher) || launcher.name != kLauncherName)
            return false;
        parent = launcher.parent;
    }
    return true;
}

std::vector<pid_t> WebProcessesOf(pid_t player)
{
    std::vector<pid_t> found;
    DIR* proc = opendir("/proc");
    for (dirent* entry; proc && (entry = readdir(proc));) {
        const pid_t pid = static_cast<pid_t>(std::atol(entry->d_name));
        if (pid > 0 && IsWebProcessOf(pid, player))
            found.push_back(pid);
    }
    if (proc)
        closedir(proc);
    return found;
}
