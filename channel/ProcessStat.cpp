// SPDX-License-Identifier: LGPL-2.1-or-later
#include "ProcessStat.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

std::optional<ProcessStat> ParseProcessStat(std::string_view text) noexcept
{
    // The name runs to the last ')' because it may itself contain parentheses.
    const size_t open = text.find('(');
    const size_t close = text.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open)
        return std::nullopt;
    // Fields 3 (state), 4 (ppid), 14 and 15 (utime, stime) and 24 (rss).
    char rest[512] = {};
    // sscanf needs NUL-terminated text, which a string_view does not give, so at most 511 bytes go
    // into the zeroed buffer.
    const std::string_view fields = text.substr(close + 1, sizeof rest - 1);
    fields.copy(rest, fields.size());
    ProcessStat stat;
    int parent = 0;
    unsigned long long user = 0, system = 0;
    // Suppressed conversions are not counted, so 5 means the state, parent, both times and
    // resident pages were all read.
    if (std::sscanf(rest, " %c %d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu %*d %*d %*d %*d %*d %*d %*u %*u %ld",
                    &stat.state, &parent, &user, &system, &stat.residentPages) != 5)
        return std::nullopt;
    // Copying the name may throw, and this noexcept function turns that into an empty result.
    try {
        stat.name.assign(text.substr(open + 1, close - open - 1));
    } catch (...) {
        return std::nullopt;
    }
    stat.parent = static_cast<pid_t>(parent);
    stat.cpuTicks = user + system;
    return stat;
}

std::optional<ProcessStat> ReadProcessStat(pid_t pid) noexcept
{
    char path[32];
    std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd == -1)
        return std::nullopt;
    char text[1024];
    const ssize_t count = read(fd, text, sizeof text);
    close(fd);
    if (count <= 0)
        return std::nullopt;
    return ParseProcessStat(std::string_view(text, static_cast<size_t>(count)));
}

double ProcessStat::CpuSeconds() const noexcept
{
    return static_cast<double>(cpuTicks) / sysconf(_SC_CLK_TCK);
}

bool IsOrStartedThrough(pid_t process, pid_t ancestor, std::string_view launcher, int mostLaunchers) noexcept
{
    // Each process on the chain from `process` up to, but not including, `ancestor` must be named
    // launcher. The read is skipped once mostLaunchers have passed, so a longer chain, or one that
    // reaches any other process first, gives false.
    for (int launchers = 0; process != ancestor; ++launchers) {
        const std::optional<ProcessStat> stat = launchers < mostLaunchers ? ReadProcessStat(process) : std::nullopt;
        if (!stat || stat->name != launcher)
            return false;
        process = stat->parent;
    }
    return true;
}
