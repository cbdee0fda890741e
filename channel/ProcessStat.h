// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

// The fields of a process's /proc/PID/stat line that this tree reads.
struct ProcessStat {
    // The command name: at most 15 bytes, of any character but NUL, so
    // spaces and parentheses included.
    std::string name;
    // 'R', 'S', 'D', 'Z', ...
    char state = 0;
    pid_t parent = 0;
    // utime + stime, in clock ticks (sysconf(_SC_CLK_TCK)).
    unsigned long long cpuTicks = 0;
    long residentPages = 0;

    // cpuTicks in seconds.
    double CpuSeconds() const noexcept;
};

// Both work on any thread, keep no state and never throw: a failure is an
// empty result (errno left set by a failed call), as the stat file of a
// process that is ending may vanish between the open and the read.

// Parses the text of a stat file. The name runs from the first '(' to the
// last ')'; empty when the text is not such a line.
std::optional<ProcessStat> ParseProcessStat(std::string_view text) noexcept;

// Reads /proc/PID/stat with plain open(2) and read(2); empty when the
// process is gone or the file cannot be read.
std::optional<ProcessStat> ReadProcessStat(pid_t pid) noexcept;

// Whether `process` is `ancestor`, or was started by it through at most
// `mostLaunchers` processes named `launcher` in a row.
bool IsOrStartedThrough(pid_t process, pid_t ancestor, std::string_view launcher, int mostLaunchers) noexcept;

// How the engine's sandbox starts each web process: through bubblewrap with
// a process-id namespace, that is the launcher, then the namespace's first
// process, then the web process.
constexpr std::string_view kSandboxLauncher = "bwrap";
constexpr int kMostSandboxLaunchers = 2;
