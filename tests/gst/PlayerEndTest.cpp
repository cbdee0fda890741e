// SPDX-License-Identifier: LGPL-2.1-or-later
// PlayerEnd reads /proc while the processes it reads come and go.

#include "PlayerEnd.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Children that end at once are made and reaped as fast as possible while
// the children are listed: a child that ends between the opening and the
// reading of its /proc file is skipped, not an exception that would cross
// GStreamer's frames.
TEST(PlayerEnd, ListingChildrenWhileTheyEndThrowsNothing)
{
    std::atomic<bool> done{false};
    std::vector<std::thread> churns;
    for (int i = 0; i < 4; ++i)
        churns.emplace_back([&] {
            while (!done) {
                const pid_t child = fork();
                if (child == 0)
                    _exit(0);
                if (child > 0)
                    waitpid(child, nullptr, 0);
            }
        });
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(6);
    int lists = 0;
    bool threw = false;
    while (std::chrono::steady_clock::now() < end && !threw) {
        try {
            PlayerEnd::Children();
            ++lists;
        } catch (const std::exception& error) {
            threw = true;
            ADD_FAILURE() << "after " << lists << " lists: " << error.what();
        }
    }
    done = true;
    for (std::thread& churn : churns)
        churn.join();
}

} // namespace
