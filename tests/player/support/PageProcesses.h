#pragma once

#include <sys/types.h>

#include <vector>

// The live (not yet reaped) web processes of the engine that the player
// started, found through /proc.
std::vector<pid_t> PageProcessesOf(pid_t player);
