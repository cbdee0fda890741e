// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <set>
#include <string>

// What this process holds, read from /proc/self.
int OpenDescriptors();
int Threads();
long ResidentKiB();

// The ids of every SysV semaphore set in the system (/proc/sysvipc/sem).
std::set<int> SemaphoreSetIds();
