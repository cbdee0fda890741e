// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "Protocol.h"

#include <cstddef>
#include <cstring>

// Collects bytes read from a pipe and hands out complete lines. A line that
// does not fit the buffer is dropped up to its line feed, so reading goes on.
class LineBuffer {
public:
    static constexpr size_t kCapacity = protocol::kEventBufferSize;

    char* WritePointer() { return bytes + length; }
    size_t Room() const { return kCapacity - length; }
    size_t Length() const { return length; }
    bool IsDroppingLine() const { return droppingLine; }

    // Records that count bytes were read into WritePointer().
    void Commit(size_t count) { length += count; }

    // Calls handle(const char* line) for each complete non-empty line, NUL
    // terminated and without its line feed; keeps the unfinished tail.
    template <typename Handler>
    void TakeLines(Handler&& handle)
    {
        size_t start = 0;
        for (size_t i = 0; i < length; ++i) {
            if (bytes[i] != '\n')
                continue;
            bytes[i] = '\0';
            if (!droppingLine && i > start)
                handle(static_cast<const char*>(bytes + start));
            droppingLine = false;
            start = i + 1;
        }
        std::memmove(bytes, bytes + start, length - start);
        length -= start;
        if (length == kCapacity) {
            droppingLine = true;
            length = 0;
        }
    }

private:
    char bytes[kCapacity + 1] = {};
    size_t length = 0;
    bool droppingLine = false;
};
