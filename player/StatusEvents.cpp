// SPDX-License-Identifier: LGPL-2.1-or-later
#include "StatusEvents.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

// Loops because write may take only part of the text; an interrupted call is retried, and any
// other error or a zero count leaves the rest of the line unsent.
void WriteAll(int fd, const std::string& text)
{
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t count = write(fd, text.data() + written, text.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return;
        written += static_cast<size_t>(count);
    }
}

} // namespace

void StatusEvents::SendText(const std::string& text)
{
    // The formatter hands back an empty string for an event it refused, so an empty text is never
    // a real event and only the note on standard error remains.
    if (text.empty()) {
        std::fprintf(stderr, "event refused: a text field holds a control character\n");
        return;
    }
    // The lock covers the whole line, newline included, so lines from two threads never interleave
    // even when WriteAll needs several write calls.
    std::lock_guard<std::mutex> hold(outputLock);
    WriteAll(fd, text + "\n");
}

void StatusEvents::Send(protocol::EventType type, int32_t value, int32_t second)
{
    protocol::Event event;
    event.type = type;
    event.value = value;
    event.second = second;
    SendText(protocol::FormatEvent(event));
}

void StatusEvents::Close()
{
    std::lock_guard<std::mutex> hold(outputLock);
    // Taken under the same lock so no line is half written when the descriptor is swapped; dup2
    // keeps the number fd in use, and if /dev/null cannot be opened the pipe stays as it was.
    const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (nowhere == -1)
        return;
    dup2(nowhere, fd);
    close(nowhere);
}
