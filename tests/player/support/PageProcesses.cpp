#include "PageProcesses.h"

#include <dirent.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

std::vector<pid_t> PageProcessesOf(pid_t player)
{
    std::vector<pid_t> found;
    DIR* proc = opendir("/proc");
    for (dirent* entry; proc && (entry = readdir(proc));) {
        const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
        std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
        std::string line;
        if (pid <= 0 || !std::getline(stat, line))
            continue;
        const size_t nameEnd = line.rfind(')');
        int parent = 0;
        if (nameEnd == std::string::npos || std::sscanf(line.c_str() + nameEnd + 2, "%*c %d", &parent) != 1)
            continue;
        if (parent == player && line.find("(WebKitWebProces") != std::string::npos && line[nameEnd + 2] != 'Z')
            found.push_back(pid);
    }
    if (proc)
        closedir(proc);
    return found;
}
