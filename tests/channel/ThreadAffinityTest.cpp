// SPDX-License-Identifier: LGPL-2.1-or-later
// The thread checks of every layer run in the trees the tests use.
#include "ThreadAffinity.h"

#include <gtest/gtest.h>

#include <thread>

TEST(ThreadAffinity, ACallFromAnotherThreadEndsTheProcess)
{
    // The child is forked, not started again: the 32-bit tree's tests run
    // under qemu where the kernel runs no 32-bit programs, and a death test
    // that starts the program again cannot exec it there. The thread is
    // made in the child, so the fork sees one thread only.
    testing::FLAGS_gtest_death_test_style = "fast";
    const ThreadAffinity affinity;
    affinity.Check();
    EXPECT_DEATH(std::thread([&affinity] { affinity.Check(); }).join(), "called on a thread that does not own it");
}
