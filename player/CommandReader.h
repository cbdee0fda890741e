// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "CommandLineSplitter.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// Reads the command pipe on a thread of its own: every complete line is
// handed on as soon as it has arrived, in order. It also notices the end of
// the input and, when given a silence limit, a host that has sent nothing
// for longer than that.
class CommandReader {
public:
    struct Handlers {
        // Each batch of complete lines, on the reader thread.
        std::function<void(std::vector<std::string>&&)> lines;
        std::function<void()> endOfInput;
        std::function<void()> silence;
    };

    // silenceLimit zero: no watchdog.
    CommandReader(int fd, std::chrono::milliseconds silenceLimit, Handlers handlers);
    ~CommandReader();
    CommandReader(const CommandReader&) = delete;
    CommandReader& operator=(const CommandReader&) = delete;

    void Start();
    // Asks the thread to end; callable from any thread, the reader's included.
    void RequestStop();
    // Asks the thread to end and waits for it (not from the reader thread).
    void Stop();
    bool IsRunning() const { return running; }

private:
    void Run();
    // False when the input has ended.
    bool ReadAvailable();
    int PollTimeout() const;
    bool SilentTooLong() const;

    const int fd;
    const std::chrono::milliseconds silenceLimit;
    const Handlers handlers;
    int wakeRead = -1;
    int wakeWrite = -1;
    std::thread thread;
    std::atomic<bool> stopRequested{false};
    std::atomic<bool> running{false};
    std::chrono::steady_clock::time_point lastInput;
    CommandLineSplitter splitter;
};
