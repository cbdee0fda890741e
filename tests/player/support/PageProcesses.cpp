#include "PageProcesses.h"

#include "WebProcesses.h"

std::vector<pid_t> PageProcessesOf(pid_t player)
{
    return WebProcessesOf(player);
}
