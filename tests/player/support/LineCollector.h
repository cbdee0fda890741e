// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Collects the lines written to a descriptor (a pipe or a FIFO) on a thread
// of its own, so that a test can wait for the line it expects.
class LineCollector {
public:
    explicit LineCollector(int fd);
    ~LineCollector();
    LineCollector(const LineCollector&) = delete;
    LineCollector& operator=(const LineCollector&) = delete;

    // Waits until a line at index from or later satisfies match; false when
    // the time ran out or the writer closed first. found and at receive the
    // line and its index.
    bool WaitFor(const std::function<bool(const std::string&)>& match, std::chrono::milliseconds timeout,
                 std::string* found = nullptr, size_t from = 0, size_t* at = nullptr);
    bool WaitForLine(const std::string& line, std::chrono::milliseconds timeout);
    bool WaitForPrefix(const std::string& prefix, std::chrono::milliseconds timeout, std::string* found = nullptr);
    // Waits until the writer has closed its end.
    bool WaitForEnd(std::chrono::milliseconds timeout);
    std::vector<std::string> Lines();
    size_t Count();

private:
    void Run();

    int fd;
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::string> lines;
    std::string pending;
    bool ended = false;
    int stopRead = -1;
    int stopWrite = -1;
    std::thread thread;
};
