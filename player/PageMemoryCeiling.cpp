// SPDX-License-Identifier: LGPL-2.1-or-later
#include "PageMemoryCeiling.h"

#include "WebProcesses.h"

#include <signal.h>
#include <sys/pidfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace {

// This default holds without KESTU_PAGE_MEMORY_LIMIT_MB or when the setting is rejected.
constexpr long kDefaultCeilingMiB = 1024;
constexpr guint kCheckEverySeconds = 1;
// Anonymous resident memory and swap of pid in MiB; -1 when it cannot be read.
double PrivateMiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    double kiB = -1;
    for (std::string line; std::getline(status, line);) {
        // The status values are in kB, and atof reads the number after the colon. For example,
        // "RssAnon: 204800 kB" and "VmSwap: 10240 kB" sum to 215040 kiB, which is 210 MiB.
        if (line.rfind("RssAnon:", 0) == 0 || line.rfind("VmSwap:", 0) == 0)
            kiB = (kiB < 0 ? 0 : kiB) + std::atof(line.c_str() + line.find(':') + 1);
    }
    // The result is -1 when neither line was read, for instance when the process is gone. -1 never
    // passes the ceiling, so Check skips that process.
    return kiB < 0 ? -1 : kiB / 1024.0;
}

// Ends pid if it is still a web process of this process: the process is held
// by a descriptor first, so a number taken by another process since it was
// read is never signalled.
bool EndWebProcess(pid_t pid)
{
    const int handle = pidfd_open(pid, 0);
    // The call fails when the pid no longer names a process; nothing is signalled then.
    if (handle < 0)
        return false;
    // The ownership test runs only after the process is held by the descriptor, so the signal goes
    // to the process that was tested.
    const bool ended = IsWebProcessOf(pid, getpid()) && pidfd_send_signal(handle, SIGKILL, nullptr, 0) == 0;
    close(handle);
    return ended;
}

} // namespace

long PageMemoryCeiling::CeilingFromEnvironment()
{
    const char* text = std::getenv("KESTU_PAGE_MEMORY_LIMIT_MB");
    if (!text || !*text)
        return kDefaultCeilingMiB;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    // For example, "512MB" stops at 'M', "0" and "-5" are not positive, and an overflowing number
    // sets errno. Each of these falls back to the default.
    if (errno != 0 || *end != '\0' || value <= 0) {
        std::fprintf(stderr, "KESTU_PAGE_MEMORY_LIMIT_MB=%s is not a positive number of MiB; %ld MiB holds\n", text,
                     kDefaultCeilingMiB);
        return kDefaultCeilingMiB;
    }
    return value;
}

PageMemoryCeiling::PageMemoryCeiling(long ceilingMiB) : ceilingMiB(ceilingMiB) {}

PageMemoryCeiling::~PageMemoryCeiling()
{
    Stop();
}

void PageMemoryCeiling::Watch(OnExceeded exceeded)
{
    // The old timer is stopped first, so a second Watch leaves only one timer running.
    Stop();
    onExceeded = std::move(exceeded);
    timer = g_timeout_add_seconds(kCheckEverySeconds, CheckCallback, this);
}

void PageMemoryCeiling::Stop()
{
    if (timer != 0)
        g_source_remove(timer);
    // Zero marks that no timer is running, so Stop can be called again, as the destructor does.
    timer = 0;
}

gboolean PageMemoryCeiling::CheckCallback(gpointer data)
{
    static_cast<PageMemoryCeiling*>(data)->Check();
    return G_SOURCE_CONTINUE;
}

void PageMemoryCeiling::Check()
{
    for (const pid_t pid : WebProcessesOf(getpid())) {
        const double held = PrivateMiB(pid);
        // A process holding exactly the ceiling is kept.
        if (held <= static_cast<double>(ceilingMiB))
            continue;
        EndWebProcess(pid);
        char message[256];
        std::snprintf(message, sizeof message,
                      "the page's engine process held %.0f MiB, above the ceiling of %ld MiB "
                      "(KESTU_PAGE_MEMORY_LIMIT_MB); it was ended and the playback ends",
                      held, ceilingMiB);
        // The timer stops before the owner is told, so onExceeded runs once.
        Stop();
        if (onExceeded)
            onExceeded(message);
        // Only the first process found above the ceiling is handled.
        return;
    }
}
