// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <string>
#include <sys/types.h>

// CPU time used so far, in seconds: by this process, and by its child
// processes whose command name begins with `childName`.
double OwnCpuSeconds();
double ChildrenCpuSeconds(const std::string& childName);

// The same for the child processes of another process, and the CPU time of
// one process; 0 for a process that is gone.
double ChildrenCpuSeconds(pid_t parent, const std::string& childName);
double ProcessCpuSeconds(pid_t pid);
// A child of parent whose command name begins with childName; -1 if none.
pid_t FindChild(pid_t parent, const std::string& childName);
