// SPDX-License-Identifier: LGPL-2.1-or-later
#include "CommandReader.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

CommandReader::CommandReader(int fd, std::chrono::milliseconds silenceLimit, Handlers handlers)
    : fd(fd), silenceLimit(silenceLimit), handlers(std::move(handlers))
{
    int fds[2];
    // The wake pipe lets RequestStop interrupt poll; if pipe2 fails, Run polls fd alone.
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
        wakeRead = fds[0];
        wakeWrite = fds[1];
    }
}

CommandReader::~CommandReader()
{
    Stop();
    if (wakeRead != -1)
        close(wakeRead);
    if (wakeWrite != -1)
        close(wakeWrite);
}

void CommandReader::Start()
{
    if (thread.joinable())
        return;
    stopRequested = false;
    running = true;
    // Silence is counted from the start of the thread.
    lastInput = std::chrono::steady_clock::now();
    thread = std::thread(&CommandReader::Run, this);
}

void CommandReader::RequestStop()
{
    stopRequested = true;
    if (wakeWrite != -1) {
        // One byte makes wakeRead readable and ends the poll in Run; the byte is never read,
        // because the loop then stops.
        const char byte = 0;
        (void)!write(wakeWrite, &byte, 1);
    }
}

void CommandReader::Stop()
{
    RequestStop();
    // Called from the reader thread itself, for example from a handler, Stop does not join, since
    // a thread cannot join itself.
    if (thread.joinable() && thread.get_id() != std::this_thread::get_id())
        thread.join();
}

void CommandReader::Run()
{
    while (!stopRequested) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {wakeRead, POLLIN, 0}};
        const int ready = poll(fds, wakeRead != -1 ? 2 : 1, PollTimeout());
        if (stopRequested)
            break;
        // Readiness also covers hang-up and errors; data still waiting is read first, and the end
        // is reported only when read finds none or fails.
        if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) && !ReadAvailable()) {
            handlers.endOfInput();
            break;
        }
        if (SilentTooLong()) {
            handlers.silence();
            break;
        }
    }
    running = false;
}

bool CommandReader::ReadAvailable()
{
    char bytes[4096];
    const ssize_t count = read(fd, bytes, sizeof bytes);
    if (count == 0)
        return false;
    // Would-block and interrupted reads count as still open.
    if (count < 0)
        return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    lastInput = std::chrono::steady_clock::now();
    std::vector<std::string> lines = splitter.Feed(bytes, static_cast<size_t>(count));
    if (!lines.empty())
        handlers.lines(std::move(lines));
    return true;
}

int CommandReader::PollTimeout() const
{
    // A zero limit turns the silence check off, and poll then waits with no timeout.
    if (silenceLimit.count() == 0)
        return -1;
    const auto left = lastInput + silenceLimit - std::chrono::steady_clock::now();
    // The extra millisecond makes poll wake after the limit: 2999.4 ms left truncates to 2999 and
    // becomes 3000, so the strict comparison in SilentTooLong holds.
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(left).count() + 1;
    return milliseconds > 0 ? static_cast<int>(milliseconds) : 0;
}

bool CommandReader::SilentTooLong() const
{
    return silenceLimit.count() != 0 && std::chrono::steady_clock::now() - lastInput > silenceLimit;
}
