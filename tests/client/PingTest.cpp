// SPDX-License-Identifier: LGPL-2.1-or-later
// The keep-alive ping of FlashUpdate. The last ping time belongs
// to the whole process, so this test has a process of its own.

#include "flashclient.h"

#include "StandinHarness.h"

#include <gtest/gtest.h>

namespace {

TEST(Ping, TheFirstUpdateSendsNoneAndThenOneGoesOutAfterMoreThanTwoSeconds)
{
    standin::Folder folder;
    FlashClient* client = FlashCreate(0);
    FlashSetWorkingPath(client, folder.Path().c_str());
    ASSERT_EQ(FlashOpen(client, 0, nullptr, nullptr), 1);
    ASSERT_TRUE(folder.WaitForMark("script-done"));
    FlashUpdate(client, 1000);
    FlashPause(client); // a sentinel after whatever the update sent
    ASSERT_TRUE(folder.WaitForCommands("PAUSE\n")) << "the first update of the process sends no ping: "
                                                   << folder.Commands();
    // Whole seconds: the ping goes out between 2 and 3 seconds after the first
    // update; the next one not before 3 seconds after it.
    const auto start = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point pinged{};
    while (standin::SecondsSince(start) < 3.1) {
        FlashUpdate(client, 50000);
        if (pinged == std::chrono::steady_clock::time_point{} && folder.Commands() == "PAUSE\nPING\n")
            pinged = std::chrono::steady_clock::now();
    }
    EXPECT_TRUE(folder.WaitForCommands("PAUSE\nPING\n"));
    ASSERT_NE(pinged, std::chrono::steady_clock::time_point{});
    const double after = std::chrono::duration<double>(pinged - start).count();
    EXPECT_GT(after, 0.9);
    EXPECT_LT(after, 3.2);
    FlashClose(client);
    EXPECT_EQ(folder.Commands(), "PAUSE\nPING\n") << "no STOP without a counted playback";
}

} // namespace
