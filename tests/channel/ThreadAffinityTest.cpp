// SPDX-License-Identifier: LGPL-2.1-or-later
// The thread checks of every layer run in the trees the tests use.
#include "ThreadAffinity.h"

#include <gtest/gtest.h>

#include <thread>

TEST(ThreadAffinity, ACallFromAnotherThreadEndsTheProcess)
{
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    const ThreadAffinity affinity;
    affinity.Check();
    EXPECT_DEATH(std::thread([&affinity] { affinity.Check(); }).join(), "called on a thread that does not own it");
}
