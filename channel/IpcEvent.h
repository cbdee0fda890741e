// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <ctime>
#include <mqueue.h>
#include <string>

// The frame-signal queue: one POSIX message queue that carries one-byte
// "a new frame is in the frame buffer" signals from the player to the client.

enum IPC_POST_STATUS {
    IPC_POST_OK = 0,
    IPC_POST_NOT_OPEN = 1,
};

enum IPC_WAIT_STATUS {
    IPC_WAIT_RECEIVED = 0,
    IPC_WAIT_TIMEOUT = 1,
    IPC_WAIT_NOT_OPEN = 2,
};

// The absolute deadline timeout microseconds after now, nanoseconds carried.
timespec IpcDeadlineAfter(const timespec& now, int timeoutMicroseconds);

// A queue name no other client uses: time, process id and a per-process
// counter, without the leading "/".
std::string MakeUniqueQueueName();

class IpcEventPoster {
public:
    IpcEventPoster();
    ~IpcEventPoster();
    IpcEventPoster(const IpcEventPoster&) = delete;
    IpcEventPoster& operator=(const IpcEventPoster&) = delete;

    // Opens "/" + name for writing. With create, the queue must not exist yet
    // and this end removes its name when destroyed.
    bool Init(std::string name, bool create);
    // Sends payload (at most one character; null sends an empty payload)
    // without ever blocking: a full queue drops the signal.
    IPC_POST_STATUS Post(const std::string* payload);
    bool IsOpen() const { return queue != (mqd_t)-1; }

private:
    std::string queueName;
    mqd_t queue;
    bool created = false;
};

class IpcEventWaiter {
public:
    IpcEventWaiter();
    ~IpcEventWaiter();
    IpcEventWaiter(const IpcEventWaiter&) = delete;
    IpcEventWaiter& operator=(const IpcEventWaiter&) = delete;

    // Opens "/" + name for reading. With create, the queue must not exist yet
    // and this end removes its name when closed.
    bool Init(std::string name, bool create);
    // Waits up to timeout microseconds for one signal; out receives its payload.
    IPC_WAIT_STATUS TimedWait(int timeout, std::string* out);
    // Closes the queue, and removes its name when this end created it.
    void Close();
    // Removes the name this end created; the queue stays open for a wait
    // that is still going on.
    void RemoveName();
    bool IsOpen() const { return queue != (mqd_t)-1; }
    const std::string& GetQueueName() const { return queueName; }

private:
    std::string queueName;
    mqd_t queue;
    bool created = false;
};
