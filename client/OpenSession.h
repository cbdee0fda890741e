// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "IpcEvent.h"
#include "LineBuffer.h"
#include "SharedFrameBuffer.h"

#include <atomic>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <unistd.h>

// What one FlashClient::Open makes: the frame buffer, the frame-signal
// queue, the pipes, the player and the event thread. Every call that uses
// it holds a reference for as long as it runs, so a close from any thread
// (from inside a listener call too) never unmaps or closes what another
// call is still using; what is left goes with the last reference.
struct OpenSession {
    ~OpenSession()
    {
        for (int fd : {eventReadFd, commandWriteFd, wakeReadFd, wakeWriteFd})
            if (fd != -1)
                close(fd);
        frameWaiter.Close();
    }

    // False from the start of the close on: nothing more reaches the host.
    std::atomic<bool> open{true};
    SharedFrameBuffer frameBuffer;
    IpcEventWaiter frameWaiter;
    // The queue was made: the frame wait waits on it, else it paces by time.
    bool framesSignalled = false;
    std::string queueName;
    pid_t playerPid = -1;
    std::thread eventThread;

    // Commands are written and the pipe is closed under commandLock.
    std::mutex commandLock;
    int commandWriteFd = -1;

    // The event thread's own: its end of the event pipe, the bytes read,
    // and the pipe that wakes it at once (Close, SetListener).
    int eventReadFd = -1;
    int wakeReadFd = -1;
    int wakeWriteFd = -1;
    LineBuffer eventBuffer;
    bool eventPipeEnded = false;

    // The time of the last keep-alive ping in whole seconds; -1 until the
    // first frame update.
    std::atomic<long long> lastPingTime{-1};

    std::atomic<int> playbackCount{0};
    // A "START" came from this player.
    std::atomic<bool> playbackStarted{false};
};
