// SPDX-License-Identifier: LGPL-2.1-or-later
#include "ProcessTree.h"

#include "ProcessStat.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

struct ProcessInfo {
    pid_t parent = 0;
    std::string name;
    double cpuSeconds = 0;
    double residentMiB = 0;
};

bool Read(pid_t pid, ProcessInfo* info)
{
    const std::optional<ProcessStat> stat = ReadProcessStat(pid);
    if (!stat)
        return false;
    info->parent = stat->parent;
    info->name = stat->name;
    info->cpuSeconds = stat->CpuSeconds();
    info->residentMiB = static_cast<double>(stat->residentPages) * sysconf(_SC_PAGESIZE) / (1024.0 * 1024.0);
    return true;
}

std::map<pid_t, ProcessInfo> AllProcesses()
{
    std::map<pid_t, ProcessInfo> processes;
    DIR* proc = opendir("/proc");
    if (!proc)
        return processes;
    while (dirent* entry = readdir(proc)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9')
            continue;
        ProcessInfo info;
        const pid_t pid = static_cast<pid_t>(std::atol(entry->d_name));
        if (Read(pid, &info))
            processes[pid] = info;
    }
    closedir(proc);
    return processes;
}

bool Descends(const std::map<pid_t, ProcessInfo>& processes, pid_t pid, pid_t root)
{
    for (int depth = 0; depth < 64; ++depth) {
        const auto found = processes.find(pid);
        if (found == processes.end() || found->second.parent <= 1)
            return false;
        if (found->second.parent == root)
            return true;
        pid = found->second.parent;
    }
    return false;
}

// The value in kB of the line "field:" of a /proc file, in MiB; -1 when the
// file or the line is missing.
double FieldMiB(const std::string& path, const char* field)
{
    std::ifstream file(path);
    const size_t length = std::strlen(field);
    std::string line;
    while (std::getline(file, line)) {
        if (line.compare(0, length, field) == 0 && line.size() > length && line[length] == ':')
            return std::atof(line.c_str() + length + 1) / 1024.0;
    }
    return -1;
}

} // namespace

ProcessTreeUse MeasureProcessTree(pid_t root)
{
    ProcessTreeUse use;
    const std::map<pid_t, ProcessInfo> processes = AllProcesses();
    for (const auto& [pid, info] : processes) {
        if (pid == root) {
            use.ownCpuSeconds = info.cpuSeconds;
            use.ownResidentMiB = info.residentMiB;
        } else if (Descends(processes, pid, root)) {
            use.descendantsCpuSeconds += info.cpuSeconds;
            use.descendantsResidentMiB += info.residentMiB;
        }
    }
    return use;
}

std::vector<ProcessMemory> MeasureProcessMemory(pid_t root)
{
    std::vector<ProcessMemory> measured;
    const std::map<pid_t, ProcessInfo> processes = AllProcesses();
    for (const auto& [pid, info] : processes) {
        if (pid != root && !Descends(processes, pid, root))
            continue;
        const std::string folder = "/proc/" + std::to_string(pid);
        ProcessMemory memory{pid, info.name, FieldMiB(folder + "/status", "RssAnon"),
                             FieldMiB(folder + "/smaps_rollup", "Pss")};
        if (memory.anonymousMiB < 0 || memory.proportionalMiB < 0)
            continue;
        if (pid == root)
            measured.insert(measured.begin(), memory);
        else
            measured.push_back(memory);
    }
    return measured;
}

pid_t FindChild(const char* prefix)
{
    for (const auto& [pid, info] : AllProcesses()) {
        if (info.parent == getpid() && info.name.rfind(prefix, 0) == 0)
            return pid;
    }
    return -1;
}

pid_t FindXServer()
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        return -1;
    const std::string wanted = std::string(display).substr(std::string(display).find(':'));
    for (const auto& [pid, info] : AllProcesses()) {
        if (info.name != "Xvfb" && info.name != "Xorg")
            continue;
        std::ifstream file("/proc/" + std::to_string(pid) + "/cmdline");
        std::string argument;
        while (std::getline(file, argument, '\0'))
            if (argument == wanted)
                return pid;
    }
    return -1;
}
