// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <cstdio>
#include <cstdlib>
#include <thread>

// Records the thread that made its owner and, where the build turns thread
// checks on (KESTU_THREAD_CHECKS: every build but a release build), checks
// that the owner's thread-bound members are called on that thread only; a
// call from another thread ends the process with a message.
class ThreadAffinity {
public:
    ThreadAffinity() : owner(std::this_thread::get_id()) {}

    // The caller's name goes into the message.
    void Check(const char* caller = __builtin_FUNCTION()) const
    {
#ifdef KESTU_THREAD_CHECKS
        if (std::this_thread::get_id() != owner) {
            std::fprintf(stderr, "%s was called on a thread that does not own it\n", caller);
            std::abort();
        }
#else
        (void)caller;
#endif
    }

private:
    const std::thread::id owner;
};
