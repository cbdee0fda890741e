// SPDX-License-Identifier: LGPL-2.1-or-later
// A host that plays a hundred pieces of content one after the other keeps
// nothing of them: descriptors, threads, queues, semaphores, files in /tmp,
// and (within a generous bound) memory.
#include "ChannelRemains.h"
#include "ClientRunDirectory.h"
#include "FlashClient.h"
#include "ProcessResources.h"
#include "HostListeners.h"

#include <gtest/gtest.h>

#include <memory>
#include <unistd.h>

namespace {

constexpr int kWarmUpCycles = 5;
constexpr int kCycles = 100;
constexpr long kResidentGrowthBoundKiB = 64 * 1024;

// One piece of content: a client made as a host makes one, opened until the
// player says it plays, closed.
ClientChannel PlayOnce(const std::string& runDirectory)
{
    RecordingListener listener;
    FlashClient* client = FlashCreate(0);
    FlashSetCallback(client, &listener);
    FlashSetWorkingPath(client, runDirectory.c_str());
    const char* names[] = {"src"};
    const char* values[] = {"about:blank"};
    ClientChannel channel;
    if (FlashOpen(client, 1, names, values) == 1 && listener.WaitFor("OnPlaybackStarted", kFaultPatience))
        channel = ChannelOf(client);
    FlashClose(client);
    return channel;
}

TEST(OpenCloseCycles, AHundredCyclesLeaveNothingBehind)
{
    // The player without its page engine: the cycles are the point.
    ClientRunDirectory run;
    for (int i = 0; i < kWarmUpCycles; ++i)
        ASSERT_GT(PlayOnce(run.Path()).player, 0);
    const int descriptors = OpenDescriptors();
    const int threads = Threads();
    const long resident = ResidentKiB();

    std::vector<int> semaphores;
    for (int i = 0; i < kCycles; ++i) {
        const ClientChannel channel = PlayOnce(run.Path());
        ASSERT_GT(channel.player, 0) << "cycle " << i;
        // Its player, frame file, semaphore and queue.
        ASSERT_EQ(Remains(channel), std::vector<std::string>{}) << "cycle " << i;
        semaphores.push_back(channel.semaphoreId);
    }

    EXPECT_EQ(OpenDescriptors(), descriptors);
    EXPECT_EQ(Threads(), threads);
    EXPECT_EQ(FrameFilesOwnedBy(getpid()), std::vector<std::string>{});
    const std::set<int> listed = SemaphoreSetIds();
    for (int id : semaphores)
        EXPECT_EQ(listed.count(id), 0u) << "semaphore " << id;
    const long growth = ResidentKiB() - resident;
    std::printf("resident memory after %d cycles: %+ld KiB\n", kCycles, growth);
    EXPECT_LT(growth, kResidentGrowthBoundKiB);
}

} // namespace
