// SPDX-License-Identifier: LGPL-2.1-or-later
#include "LineCollector.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

LineCollector::LineCollector(int fd) : fd(fd)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) == 0) {
        stopRead = fds[0];
        stopWrite = fds[1];
    }
    // The reader thread starts only after the stop pipe exists, since Run polls it from its first
    // pass.
    thread = std::thread(&LineCollector::Run, this);
}

LineCollector::~LineCollector()
{
    // One byte on the stop pipe wakes the poll, so the thread returns and join does not wait on
    // the player's output.
    if (stopWrite != -1)
        (void)!write(stopWrite, "x", 1);
    thread.join();
    close(stopRead);
    close(stopWrite);
    close(fd);
}

void LineCollector::Run()
{
    for (;;) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {stopRead, POLLIN, 0}};
        // With no timeout, poll only returns on input, a stop request or an error such as an
        // interrupt; an error just polls again.
        if (poll(fds, 2, -1) < 0)
            continue;
        // A stop request is checked before any read, so it wins even while data is waiting.
        if (fds[1].revents)
            return;
        char bytes[4096];
        const ssize_t count = read(fd, bytes, sizeof bytes);
        std::lock_guard<std::mutex> hold(lock);
        // A read of 0 or an error ends collection. An unterminated last line is still kept, and
        // ended wakes every waiter so none waits out its timeout.
        if (count <= 0) {
            if (!pending.empty())
                lines.push_back(pending);
            pending.clear();
            ended = true;
            changed.notify_all();
            return;
        }
        // Input is split at newlines, which are not stored. A partial line is carried in pending
        // across reads.
        for (ssize_t i = 0; i < count; ++i) {
            if (bytes[i] == '\n') {
                lines.push_back(pending);
                pending.clear();
            } else {
                pending += bytes[i];
            }
        }
        changed.notify_all();
    }
}

bool LineCollector::WaitFor(const std::function<bool(const std::string&)>& match, std::chrono::milliseconds timeout,
                            std::string* found, size_t from, size_t* at)
{
    std::unique_lock<std::mutex> hold(lock);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    bool timedOut = false;
    // next survives each wakeup, so every line is tested once. After the deadline or the end, one
    // more scan runs before false is returned, so a line that arrived meanwhile is still found.
    for (size_t next = from;;) {
        for (; next < lines.size(); ++next) {
            if (match(lines[next])) {
                if (found)
                    *found = lines[next];
                if (at)
                    *at = next;
                return true;
            }
        }
        if (ended || timedOut)
            return false;
        timedOut = changed.wait_until(hold, deadline) == std::cv_status::timeout;
    }
}

bool LineCollector::WaitForLine(const std::string& line, std::chrono::milliseconds timeout)
{
    return WaitFor([&](const std::string& candidate) { return candidate == line; }, timeout);
}

bool LineCollector::WaitForPrefix(const std::string& prefix, std::chrono::milliseconds timeout, std::string* found)
{
    return WaitFor([&](const std::string& candidate) { return candidate.rfind(prefix, 0) == 0; }, timeout, found);
}

bool LineCollector::WaitForEnd(std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> hold(lock);
    return changed.wait_for(hold, timeout, [&] { return ended; });
}

std::vector<std::string> LineCollector::Lines()
{
    std::lock_guard<std::mutex> hold(lock);
    // A copy is returned so the caller can read it while the thread keeps appending.
    return lines;
}

size_t LineCollector::Count()
{
    std::lock_guard<std::mutex> hold(lock);
    return lines.size();
}
