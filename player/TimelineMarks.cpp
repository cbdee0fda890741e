// SPDX-License-Identifier: LGPL-2.1-or-later
#include "TimelineMarks.h"

#include <glib.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Opened at the first mark, kept until the process ends.
FILE* MarksFile()
{
    static FILE* const file = [] {
        const char* path = std::getenv("KESTU_TIMELINE_MARKS");
        return path && *path ? std::fopen(path, "ae") : nullptr;
    }();
    return file;
}

} // namespace

void MarkTimeline(const char* step)
{
    FILE* file = MarksFile();
    if (!file)
        return;
    std::fprintf(file, "%lld %s\n", static_cast<long long>(g_get_monotonic_time()), step);
    std::fflush(file);
}
