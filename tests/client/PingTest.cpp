// SPDX-License-Identifier: LGPL-2.1-or-later
// The keep-alive ping of FlashUpdate: each open client keeps its own
// clock, so two clients of one process each ping their player.

#include "flashclient.h"

#include "StandinHarness.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct PingedClient {
    standin::Folder folder;
    FlashClient* client = FlashCreate(0);
    std::chrono::steady_clock::time_point pinged{};
};

TEST(Ping, TheFirstUpdateSendsNoneAndThenOneGoesOutAfterMoreThanTwoSecondsForEachClient)
{
    // The second client's folder is made after the first opened: the
    // stand-in reads its folder from the environment at its start.
    std::unique_ptr<PingedClient> clients[2];
    for (auto& each : clients) {
        each = std::make_unique<PingedClient>();
        FlashSetWorkingPath(each->client, each->folder.Path().c_str());
        ASSERT_EQ(FlashOpen(each->client, 0, nullptr, nullptr), 1);
        ASSERT_TRUE(each->folder.WaitForMark("script-done"));
    }
    for (auto& each : clients) {
        FlashUpdate(each->client, 1000);
        FlashPause(each->client); // a sentinel after whatever the update sent
        ASSERT_TRUE(each->folder.WaitForCommands("PAUSE\n"))
            << "the first update of a client sends no ping: " << each->folder.Commands();
    }
    // Whole seconds: a client's ping goes out between 2 and 3 seconds after
    // its first update; the next one not before 3 seconds after it. The
    // clients are updated in turn, as two elements of one process are.
    const auto start = std::chrono::steady_clock::now();
    while (standin::SecondsSince(start) < 3.1) {
        for (auto& each : clients) {
            FlashUpdate(each->client, 25000);
            if (each->pinged == std::chrono::steady_clock::time_point{} && each->folder.Commands() == "PAUSE\nPING\n")
                each->pinged = std::chrono::steady_clock::now();
        }
    }
    for (auto& each : clients) {
        EXPECT_TRUE(each->folder.WaitForCommands("PAUSE\nPING\n")) << each->folder.Commands();
        ASSERT_NE(each->pinged, std::chrono::steady_clock::time_point{});
        const double after = std::chrono::duration<double>(each->pinged - start).count();
        EXPECT_GT(after, 0.9);
        EXPECT_LT(after, 3.2);
        FlashClose(each->client);
        EXPECT_EQ(each->folder.Commands(), "PAUSE\nPING\n") << "no STOP without a counted playback";
    }
}

} // namespace
