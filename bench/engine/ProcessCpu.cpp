#include "ProcessCpu.h"

#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

double Seconds(const timeval& value)
{
    return value.tv_sec + value.tv_usec / 1e6;
}

// utime + stime of /proc/<pid>/stat when its parent is this process and its
// name matches; 0 otherwise.
double ChildSeconds(const std::string& pid, const std::string& childName)
{
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return 0;
    size_t open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos)
        return 0;
    std::string name = line.substr(open + 1, close - open - 1);
    std::istringstream rest(line.substr(close + 2));
    std::string state;
    long parent = 0;
    rest >> state >> parent;
    if (parent != getpid() || name.rfind(childName, 0) != 0)
        return 0;
    std::string skipped;
    for (int field = 5; field < 14; ++field)
        rest >> skipped;
    unsigned long user = 0, system = 0;
    rest >> user >> system;
    return static_cast<double>(user + system) / sysconf(_SC_CLK_TCK);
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
    double total = 0;
    DIR* proc = opendir("/proc");
    if (!proc)
        return 0;
    while (dirent* entry = readdir(proc)) {
        if (entry->d_name[0] >= '0' && entry->d_name[0] <= '9')
            total += ChildSeconds(entry->d_name, childName);
    }
    closedir(proc);
    return total;
}
