// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "flashclient.h"

#include <atomic>
#include <mutex>
#include <sys/types.h>

// How a player ended, as the client saw it when it reaped it.
struct PlayerEndStatus {
    FlashPlayerEnd kind = FLASH_PLAYER_NOT_ENDED;
    // The exit status, the signal's number, or errno of the failed exec.
    int detail = 0;
};

// The player's process from its spawn to its reaping, with the pipe on which
// a failed exec reports. Reaping and signals are taken in turn, so that no
// signal reaches a process id that was reaped and given to another process.
// A player that could not be run is said (Say) when it is reaped.
//
// Threads: any; the opening thread adopts the child before the event thread
// starts.
class PlayerProcess {
public:
    PlayerProcess() = default;
    PlayerProcess(const PlayerProcess&) = delete;
    PlayerProcess& operator=(const PlayerProcess&) = delete;
    ~PlayerProcess();

    void Adopt(pid_t pid, int execReportFd);

    // -1 once it has been reaped (or before it was adopted).
    pid_t Pid() const { return pid; }
    PlayerEndStatus End() const;

    // Waits up to milliseconds for the player to end and reaps it; true when
    // it has ended (also when another part of the host reaped it).
    bool AwaitEnd(int milliseconds);
    // Waits half a second for it to end by itself (its input has ended),
    // then interrupts it, waits half a second more and kills it; it is
    // reaped on return.
    void Stop();

private:
    // Reaps the player with waitpid's options; true when there is no
    // player left to wait for. Says a program that could not be run.
    bool Reap(int options);
    // Under lock: the same, but for the saying.
    bool ReapLocked(int options);
    void Signal(int number);

    // Reaping, signals and the end are taken under lock; pid is written
    // under it and read at any time.
    mutable std::mutex lock;
    std::atomic<pid_t> pid{-1};
    int execReportFd = -1;
    PlayerEndStatus end;
};
