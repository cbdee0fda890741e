// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "ThreadAffinity.h"

#include <glib.h>

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// The host's command lines on their way from the command reader thread,
// which queues them, to the main thread, which runs them one at a time and
// in order: a nested main-loop iteration inside a command does not start the
// next. The queue is held only to take a line, so the reader thread goes on
// queueing while a command runs.
class CommandQueue {
public:
    using Runner = std::function<void(const std::string&)>;

    // Made on the main thread; run is called there for each line.
    explicit CommandQueue(Runner run) : run(std::move(run)) {}
    ~CommandQueue();
    CommandQueue(const CommandQueue&) = delete;
    CommandQueue& operator=(const CommandQueue&) = delete;

    // Reader thread: the lines join the queue, and the main thread is woken
    // to run them.
    void Queue(std::vector<std::string>&& lines);
    // Main thread: runs what is queued, unless a command is running already.
    void RunQueued();
    // Main thread: also looks at the queue every intervalMs.
    void Poll(guint intervalMs);

private:
    static gboolean DrainCallback(gpointer data);
    static gboolean PollCallback(gpointer data);
    // Takes the oldest line; false when none is queued.
    bool Take(std::string& line);

    const Runner run;
    const ThreadAffinity mainThread;
    std::mutex linesLock;
    std::deque<std::string> lines;
    bool running = false;
    std::atomic<bool> drainScheduled{false};
    guint pollTimer = 0;
};
