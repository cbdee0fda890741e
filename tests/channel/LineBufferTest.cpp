// SPDX-License-Identifier: LGPL-2.1-or-later
#include "LineBuffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each round copies at most Room() bytes, then calls Commit and TakeLines, as a reader getting
// short reads would. Lines are gathered in the order TakeLines hands them out.
std::vector<std::string> Feed(LineBuffer& buffer, const std::string& bytes)
{
    std::vector<std::string> lines;
    size_t offset = 0;
    while (offset < bytes.size()) {
        const size_t count = std::min(buffer.Room(), bytes.size() - offset);
        std::memcpy(buffer.WritePointer(), bytes.data() + offset, count);
        buffer.Commit(count);
        offset += count;
        buffer.TakeLines([&](const char* line) { lines.push_back(line); });
    }
    return lines;
}

TEST(LineBuffer, LineSplitAcrossReadsIsParsedOnce)
{
    LineBuffer buffer;
    EXPECT_TRUE(Feed(buffer, "PROG").empty());
    // The unterminated "PROG" stays buffered until its newline arrives.
    EXPECT_EQ(buffer.Length(), 4u);
    EXPECT_EQ(Feed(buffer, "RESS 42\n"), std::vector<std::string>{"PROGRESS 42"});
    EXPECT_EQ(buffer.Length(), 0u);
}

TEST(LineBuffer, EmptyLinesAreSkipped)
{
    LineBuffer buffer;
    EXPECT_EQ(Feed(buffer, "START PLAYBACK\n\nPAUSED\n"), (std::vector<std::string>{"START PLAYBACK", "PAUSED"}));
}

TEST(LineBuffer, OverLongLineIsDroppedAndReadingGoesOn)
{
    LineBuffer buffer;
    const std::string longLine(10000, 'x');
    // The 10000-byte line is longer than the buffer, so it is discarded up to its newline, and the
    // lines around it still come through.
    EXPECT_EQ(Feed(buffer, "TIME 1\n" + longLine + "\nTIME 2\n"), (std::vector<std::string>{"TIME 1", "TIME 2"}));
    EXPECT_FALSE(buffer.IsDroppingLine());
}

TEST(LineBuffer, LongestLineThatFitsIsKept)
{
    LineBuffer buffer;
    // kCapacity - 1 bytes plus the newline exactly fill kCapacity.
    const std::string line(LineBuffer::kCapacity - 1, 'y');
    const auto lines = Feed(buffer, line + "\n");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], line);
}

} // namespace
