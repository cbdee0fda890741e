// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// CPU time and resident memory of one process and, separately, of all its
// descendants, read from /proc.
struct ProcessTreeUse {
    double ownCpuSeconds = 0;
    double descendantsCpuSeconds = 0;
    double ownResidentMiB = 0;
    double descendantsResidentMiB = 0;
};

ProcessTreeUse MeasureProcessTree(pid_t root);

// The memory of one process: anonymous resident memory (RssAnon) and its
// proportional set size (Pss of smaps_rollup), both in MiB.
struct ProcessMemory {
    pid_t pid = 0;
    std::string name;
    double anonymousMiB = 0;
    double proportionalMiB = 0;
};

// The root and every descendant that could be read, the root first.
std::vector<ProcessMemory> MeasureProcessMemory(pid_t root);

// The first child of this process whose command name begins with prefix; -1
// when there is none.
pid_t FindChild(const char* prefix);

// The X server of this process's display (an Xvfb or Xorg process given the
// display's name); -1 when there is none.
pid_t FindXServer();
