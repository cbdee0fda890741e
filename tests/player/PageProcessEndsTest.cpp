// SPDX-License-Identifier: LGPL-2.1-or-later
#include "PageProcessEnds.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int64_t kMinute = 60 * 1000000LL;

// Each case: the times of the ends, and whether the last one is too often
// (three ends within a minute are allowed, the fourth is not).
TEST(PageProcessEnds, TheFourthEndWithinTheWindowIsTooOften)
{
    const struct {
        const char* what;
        std::vector<int64_t> ends;
        bool tooOften;
    } cases[] = {
        {"one end", {0}, false},
        {"three ends at once", {0, 0, 0}, false},
        {"four ends at once", {0, 0, 0, 0}, true},
        {"four ends just within a minute", {0, 1, 2, kMinute}, true},
        {"the first end has left the window", {0, 1, 2, kMinute + 1}, false},
        {"forgotten ends do not come back", {0, kMinute * 2, kMinute * 2 + 1, kMinute * 2 + 2}, false},
    };
    for (const auto& c : cases) {
        PageProcessEnds ends(3, kMinute);
        bool tooOften = false;
        for (const int64_t when : c.ends)
            tooOften = ends.RecordTooOften(when);
        EXPECT_EQ(tooOften, c.tooOften) << c.what;
    }
}

} // namespace
