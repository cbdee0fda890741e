// SPDX-License-Identifier: LGPL-2.1-or-later
#include "CommandLineSplitter.h"

#include "Protocol.h"

std::vector<std::string> CommandLineSplitter::Feed(const char* bytes, size_t count)
{
    std::vector<std::string> lines;
    for (size_t i = 0; i < count; ++i) {
        if (bytes[i] == '\n') {
            if (!pending.empty())
                lines.push_back(std::move(pending));
            pending.clear();
            continue;
        }
        // A full piece goes out only when another byte arrives, so a line of exactly
        // kMaxCommandLine characters followed by a line feed still comes out whole.
        if (pending.size() == protocol::kMaxCommandLine) {
            lines.push_back(std::move(pending));
            pending.clear();
        }
        pending += bytes[i];
    }
    return lines;
}
