// SPDX-License-Identifier: LGPL-2.1-or-later
// The player killed under the host: the host hears of it, its frame lock is
// free again, and closing leaves nothing behind.
#include "ChannelRemains.h"
#include "RunDirectoryClient.h"
#include "FlashClient.h"
#include "PlayerHost.h"
#include "HostListeners.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

// One way the player is killed: with holdingTheFrameLock the player first takes the frame
// semaphore, so the test also covers a lock held by a process that dies, not only an idle player.
struct KillCase {
    const char* what;
    bool holdingTheFrameLock;
};

void PrintTo(const KillCase& c, std::ostream* out)
{
    *out << c.what;
}

class PlayerKilled : public ::testing::TestWithParam<KillCase>, protected RunDirectoryClient {
protected:
};

TEST_P(PlayerKilled, TheHostIsToldItsLockIsFreeAndCloseLeavesNothing)
{
    const char* names[] = {"src", "width", "height"};
    const char* values[] = {"http%3A%2F%2Fexample.com%2F", "640", "360"};
    // FlashOpen returns 1 on success; the src value is given URL-encoded.
    ASSERT_EQ(FlashOpen(client, 3, names, values), 1);
    ASSERT_TRUE(listener.WaitFor("OnPlaybackStarted", kFaultPatience));
    const ClientChannel channel = ChannelOf(client);
    ASSERT_GT(channel.player, 0);

    // Before the kill the semaphore must read 0 and its last changer must be the player itself, so
    // the hold being tested is the player's and no other process's.
    if (GetParam().holdingTheFrameLock) {
        ASSERT_TRUE(run.Do("holdregion"));
        ASSERT_EQ(SemaphoreValue(channel.semaphoreId), 0);
        ASSERT_EQ(SemaphoreLastChanger(channel.semaphoreId), channel.player);
    }
    ASSERT_EQ(kill(channel.player, SIGKILL), 0);

    EXPECT_TRUE(listener.WaitFor("OnPlaybackEnded", kFaultPatience));
    EXPECT_EQ(listener.Count("OnPlaybackEnded"), 1);
    EXPECT_TRUE(WaitUntil([&] { return SemaphoreValue(channel.semaphoreId) == 1; }, kFaultPatience))
        << "the kernel gives back the dead player's hold";
    // The host can take the lock only because the value is back to 1; HoldsImageLock confirms it
    // got it.
    FlashLockImage(client);
    EXPECT_TRUE(client->HoldsImageLock());
    FlashUnlockImage(client);

    FlashClose(client);
    // Comparing with an empty vector makes a failure print the name of each object that is left.
    EXPECT_EQ(Remains(channel), std::vector<std::string>{}) << "no zombie, no channel object";
}

// Each instance is named after its case's what, giving HoldingTheFrameLock and Idle.
INSTANTIATE_TEST_SUITE_P(Faults, PlayerKilled,
                         ::testing::Values(KillCase{"HoldingTheFrameLock", true}, KillCase{"Idle", false}),
                         [](const ::testing::TestParamInfo<KillCase>& info) { return std::string(info.param.what); });

} // namespace
