// SPDX-License-Identifier: LGPL-2.1-or-later
#include "CommandLineSplitter.h"
#include "Protocol.h"

#include <gtest/gtest.h>

namespace {

// One splitter serves every read, so a line cut across reads is joined before it comes out; the
// lines are collected in order.
std::vector<std::string> FeedInPieces(const std::vector<std::string>& reads)
{
    CommandLineSplitter splitter;
    std::vector<std::string> lines;
    for (const std::string& bytes : reads)
        for (std::string& line : splitter.Feed(bytes.data(), bytes.size()))
            lines.push_back(std::move(line));
    return lines;
}

TEST(CommandLineSplitter, EveryCompleteLineComesOutWholeAndInOrder)
{
    const std::string longest(protocol::kMaxCommandLine, 'a');
    const std::string tooLong(protocol::kMaxCommandLine + 10, 'b');
    struct Case {
        std::vector<std::string> reads;
        // The cases are: several lines in one read, lines split across reads, empty lines dropped,
        // an unterminated "STOP" held back and never emitted, a line of exactly `kMaxCommandLine`
        // kept whole, and a longer one cut into a `kMaxCommandLine` chunk plus its 10-byte rest.
        std::vector<std::string> lines;
    } cases[] = {
        {{"PLAY\nPAUSE\nVOL 3\n"}, {"PLAY", "PAUSE", "VOL 3"}},
        {{"VO", "L 5\nPL", "AY\n"}, {"VOL 5", "PLAY"}},
        {{"PLAY\n\n\nPAUSE\n"}, {"PLAY", "PAUSE"}},
        {{"STOP"}, {}},
        {{longest + "\n"}, {longest}},
        {{tooLong + "\n"}, {std::string(protocol::kMaxCommandLine, 'b'), std::string(10, 'b')}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FeedInPieces(c.reads), c.lines) << c.reads.front().substr(0, 20);
}

} // namespace
