// SPDX-License-Identifier: LGPL-2.1-or-later
#include "PlayerEnd.h"

#include "ProcessStat.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

std::mutex& PlayerEnd::OpenLock()
{
    static std::mutex lock;
    return lock;
}

std::set<pid_t> PlayerEnd::Children()
{
    std::set<pid_t> children;
    DIR* processes = opendir("/proc");
    if (!processes)
        return children;
    const pid_t self = getpid();
    while (const dirent* entry = readdir(processes)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (*end != '\0' || pid <= 0)
            continue;
        const std::optional<ProcessStat> stat = ReadProcessStat(static_cast<pid_t>(pid));
        if (stat && stat->parent == self)
            children.insert(static_cast<pid_t>(pid));
    }
    closedir(processes);
    return children;
}

void PlayerEnd::Find(const std::set<pid_t>& before)
{
    pid = -1;
    for (pid_t child : Children()) {
        if (before.count(child))
            continue;
        if (pid != -1) {
            pid = -1;
            return;
        }
        pid = child;
    }
}

std::string PlayerEnd::Failure(int milliseconds) const
{
    if (pid <= 0)
        return std::string();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        siginfo_t info = {};
        if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0)
            return std::string(); // reaped already, or not our child
        if (info.si_pid == pid) {
            if (info.si_code == CLD_KILLED || info.si_code == CLD_DUMPED)
                return "the player was killed by signal " + std::to_string(info.si_status) + " (" +
                       strsignal(info.si_status) + ")";
            if (info.si_code == CLD_EXITED && info.si_status != 0)
                return "the player exited with status " + std::to_string(info.si_status);
            return std::string();
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return std::string();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}
