// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <glib.h>
#include <sys/types.h>

#include <functional>
#include <string>

// Keeps a page that allocates without end from taking the player and the
// machine down with it: every second, on the main loop, it reads the memory
// each web process of the player holds (anonymous resident memory and swap,
// from /proc); a process above the ceiling is ended and the owner is told
// why, once.
class PageMemoryCeiling {
public:
    using OnExceeded = std::function<void(const std::string& message)>;

    // The ceiling in MiB from KESTU_PAGE_MEMORY_LIMIT_MB; the default without
    // the setting or with a value that is not a positive number.
    static long CeilingFromEnvironment();

    explicit PageMemoryCeiling(long ceilingMiB);
    ~PageMemoryCeiling();
    PageMemoryCeiling(const PageMemoryCeiling&) = delete;
    PageMemoryCeiling& operator=(const PageMemoryCeiling&) = delete;

    // Starts watching the web processes below this process.
    void Watch(OnExceeded onExceeded);
    void Stop();

private:
    static gboolean CheckCallback(gpointer data);
    void Check();

    long ceilingMiB;
    OnExceeded onExceeded;
    guint timer = 0;
};
