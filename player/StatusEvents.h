// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "Protocol.h"

#include <cstdint>
#include <mutex>
#include <string>

// Status events to the host, one line each on the event pipe. Any thread:
// the command reader thread reports too, and a line leaves in one piece.
class StatusEvents {
public:
    explicit StatusEvents(int fd) : fd(fd) {}
    StatusEvents(const StatusEvents&) = delete;
    StatusEvents& operator=(const StatusEvents&) = delete;

    // An empty text is an event that could not be formatted (a text field
    // that would break its line): nothing is sent.
    void SendText(const std::string& text);
    void Send(protocol::EventType type, int32_t value = 0, int32_t second = 0);
    // Closes the event pipe: /dev/null takes the descriptor's place, so that
    // later events go nowhere rather than into a file opened after it.
    void Close();

private:
    const int fd;
    std::mutex outputLock;
};
