// SPDX-License-Identifier: LGPL-2.1-or-later
#include "ProcessResources.h"

#include <dirent.h>
#include <fstream>
#include <sstream>

namespace {

// Counts what this process holds by reading /proc: directory entries for its descriptors and
// threads, and the VmRSS line of its status file. It also reads the id column of the system-wide
// SysV semaphore table. EntriesIn skips names that start with a dot and gives 0 when the directory
// cannot be opened.
int EntriesIn(const char* directory)
{
    int count = 0;
    DIR* entries = opendir(directory);
    for (dirent* entry; entries && (entry = readdir(entries));)
        if (entry->d_name[0] != '.')
            ++count;
    if (entries)
        closedir(entries);
    return count;
}

} // namespace

int OpenDescriptors()
{
    // Less the descriptor that lists them.
    return EntriesIn("/proc/self/fd") - 1;
}

int Threads()
{
    return EntriesIn("/proc/self/task");
}

long ResidentKiB()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return -1;
}

std::set<int> SemaphoreSetIds()
{
    std::set<int> ids;
    std::ifstream table("/proc/sysvipc/sem");
    std::string line;
    std::getline(table, line);  // the column names
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        long key = 0;
        int id = -1;
        // The id is the second column; a line whose first two fields are not numbers is skipped.
        if (fields >> key >> id)
            ids.insert(id);
    }
    return ids;
}
