// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "IpcEvent.h"
#include "LineBuffer.h"
#include "PlayerProcess.h"
#include "SharedFrameBuffer.h"

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

// What one FlashClient::Open makes: the frame buffer, the frame-signal
// queue, the pipes, the player and the event thread. Every call that uses
// it holds a reference for as long as it runs, so a close from any thread
// (from inside a listener call too) never unmaps or closes what another
// call is still using; what is left goes with the last reference.
struct OpenSession {
    ~OpenSession();

    // Wakes the event thread at once (Close, SetListener); any thread.
    void Wake();
    // The event thread's: waits up to milliseconds (-1 for ever) to be woken.
    bool WaitForWake(int milliseconds);
    void DrainWake();

    // False from the start of the close on: nothing more reaches the host.
    std::atomic<bool> open{true};
    SharedFrameBuffer frameBuffer;
    IpcEventWaiter frameWaiter;
    // The queue was made: the frame wait waits on it, else it paces by time.
    bool framesSignalled = false;
    std::string queueName;
    PlayerProcess player;
    std::thread eventThread;

    // Commands are written and the pipe is closed under commandLock.
    std::mutex commandLock;
    int commandWriteFd = -1;

    // The event thread's own: its end of the event pipe, the bytes read,
    // and the pipe that wakes it.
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
