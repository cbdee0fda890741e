// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Counts the ends of the page's engine process within a sliding window, so
// that a page whose engine keeps ending is not loaded again for ever. Main
// thread.
class PageProcessEnds {
public:
    PageProcessEnds(size_t most, int64_t windowMicroseconds) : most(most), window(windowMicroseconds) {}

    // Records an end at now (monotonic microseconds); true when more than
    // `most` ends fall within the window up to now.
    bool RecordTooOften(int64_t now);
    size_t Count() const { return ends.size(); }

private:
    const size_t most;
    const int64_t window;
    std::vector<int64_t> ends;
};
