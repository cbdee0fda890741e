// SPDX-License-Identifier: LGPL-2.1-or-later
#include "PlayerProcess.h"

#include "ClientLog.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// How long Stop lets the player end by itself before it sends SIGINT.
constexpr int kEndGraceMs = 500;
// How long Stop waits after SIGINT before it sends SIGKILL.
constexpr int kSignalGraceMs = 500;

} // namespace

PlayerProcess::~PlayerProcess()
{
    // Only the report pipe's read end is released here; the process is neither signalled nor
    // reaped.
    if (execReportFd != -1)
        close(execReportFd);
}

void PlayerProcess::Adopt(pid_t child, int reportFd)
{
    std::lock_guard<std::mutex> hold(lock);
    pid = child;
    execReportFd = reportFd;
    // A new child starts as FLASH_PLAYER_NOT_ENDED, so End no longer shows the previous player's
    // ending.
    end = {};
}

PlayerEndStatus PlayerProcess::End() const
{
    std::lock_guard<std::mutex> hold(lock);
    return end;
}

bool PlayerProcess::ReapLocked(int options)
{
    // Nothing to wait for: either it was already reaped or nothing was adopted.
    if (pid == -1)
        return true;
    int status = 0;
    const pid_t result = waitpid(pid, &status, options);
    // With WNOHANG, 0 means the child still runs; an interrupted wait also counts as not reaped,
    // so the callers' loops try again.
    if (result == 0 || (result == -1 && errno == EINTR))
        return false;
    // Cleared under the lock, so a later Signal cannot reach a reaped id that the system has
    // handed to another process.
    pid = -1;
    if (result == -1)
        return true; // reaped by another part of the host: how it ended is not known
    int execError = 0;
    // Read before the wait status, because a failed exec also exits with status 127. The child
    // writes errno there only when execve failed, and it has ended by now, so the non-blocking
    // read either finds the four bytes or finds nothing.
    if (execReportFd != -1 && read(execReportFd, &execError, sizeof execError) == sizeof execError)
        end = {FLASH_PLAYER_NOT_STARTED, execError};
    else if (WIFSIGNALED(status))
        end = {FLASH_PLAYER_KILLED, WTERMSIG(status)};
    else
        end = {FLASH_PLAYER_EXITED, WEXITSTATUS(status)};
    return true;
}

bool PlayerProcess::Reap(int options)
{
    PlayerEndStatus seen;
    {
        std::lock_guard<std::mutex> hold(lock);
        // Only the call that actually reaps reports a failed start, so the message appears once.
        const bool reapedBefore = pid == -1;
        if (!ReapLocked(options))
            return false;
        if (reapedBefore)
            return true;
        seen = end;
    }
    // Said outside the lock: the host's log function may ask how it ended.
    if (seen.kind == FLASH_PLAYER_NOT_STARTED)
        Say("the player program could not be started. Reason: %s", std::strerror(seen.detail));
    return true;
}

bool PlayerProcess::AwaitEnd(int milliseconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        if (Reap(WNOHANG))
            return true;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            return false;
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - now).count();
        // Polls at most every 2 ms, so a 500 ms wait makes about 250 non-blocking reaps.
        usleep(static_cast<useconds_t>(std::min<long long>(left, 2000)));
    }
}

void PlayerProcess::Signal(int number)
{
    std::lock_guard<std::mutex> hold(lock);
    // The check and kill happen under the same lock as reaping, so the pid cannot be reaped in
    // between.
    if (pid != -1)
        kill(pid, number);
}

void PlayerProcess::Stop()
{
    if (AwaitEnd(kEndGraceMs))
        return;
    Signal(SIGINT);
    if (AwaitEnd(kSignalGraceMs))
        return;
    Signal(SIGKILL);
    // A blocking wait returns false only when interrupted, so this loops until SIGKILL's end is
    // collected.
    while (!Reap(0)) {
    }
}
