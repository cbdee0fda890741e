// SPDX-License-Identifier: LGPL-2.1-or-later
#include "RunDirectoryClient.h"
#include "InstalledRunDirectory.h"
#include "CommandOutcome.h"
#include "PlayerHost.h"
#include "HostListeners.h"
#include "StandInPixels.h"
#include "flashclient.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <thread>

namespace {

// A host that starts the real pagehost through flashclient.
class ThroughTheClient : public ::testing::Test, protected RunDirectoryClient {
protected:
    bool Open()
    {
        const char* names[] = {"src", "width", "height"};
        const char* values[] = {"http%3A%2F%2Fexample.com%2F", "640", "360"};
        return FlashOpen(client, 3, names, values) == 1 && listener.WaitFor("OnPlaybackStarted", kPatience);
    }

    // The process id of the player, as it says itself.
    pid_t PlayerPid()
    {
        std::string report;
        if (!run.Do("pid") || !run.Diagnostics().WaitForPrefix("standin pid ", kPatience, &report))
            return -1;
        return static_cast<pid_t>(std::stol(report.substr(12)));
    }

    CommandOutcome outcomes{run.Diagnostics()};
};

TEST_F(ThroughTheClient, TheHostStartsThePlayerDrivesItAndStopsIt)
{
    ASSERT_TRUE(Open());
    const std::vector<std::string> calls = listener.Lines();
    EXPECT_EQ(calls.front(), "OnConfigChange 640 360");
    EXPECT_EQ(FlashGetWidth(client), 640);
    EXPECT_EQ(FlashGetHeight(client), 360);
    ASSERT_TRUE(run.Do("window shown 0 0 320 240 active"));
    const pid_t player = PlayerPid();
    ASSERT_GT(player, 0);

    struct Case {
        std::function<void()> send;
        const char* command;
        const char* outcome;
    } cases[] = {
        {[&] { FlashSendKeyStroke(client, 13); }, "KEY 13", "KeyDown, KeyUp"},
        {[&] { FlashSendMouseClick(client, 10, 20); }, "CLICK 10,20", "MouseDown, MouseUp"},
        {[&] { FlashSendMouseMove(client, 5, 6); }, "MOVE 5,6", "MouseMove"},
        {[&] { FlashSmallStep(client, true); }, "STEP 1", "JSStep(back)"},
        {[&] { FlashBigStep(client, false); }, "BIGSTEP 0", "JSBigStep(forward)"},
        {[&] { FlashPause(client); }, "PAUSE", "JSPause"},
        {[&] { FlashPlay(client); }, "PLAY", "JSPlay"},
        {[&] { FlashSetVolume(client, 40); }, "VOL 40", "JSVolume(40)"},
        {[&] { FlashActivateExt(client, 3); }, "EXT 3", "JSActivateExt(3)"},
        {[&] { FlashUserText(client, "hello%20world", "onText", true); }, "TEXT @hello%20world onText 1",
         "JSActivateKeyboardCallback(onText, \"hello world\", true)"},
    };
    for (const Case& c : cases) {
        c.send();
        EXPECT_EQ(outcomes.Of(c.command), c.outcome) << c.command;
    }
    EXPECT_TRUE(run.Diagnostics().WaitForLine("standin shown key-down 13", kPatience));
    EXPECT_TRUE(run.Diagnostics().WaitForLine("standin shown motion 5 6", kPatience));

    // The client stops reading events before it sends "STOP", so the answer
    // "END PLAYBACK 2" is seen on the pipe by the player's own tests; here
    // the player takes the command and ends.
    FlashClose(client);
    EXPECT_EQ(outcomes.Of("STOP"), "SignalQuit");
    EXPECT_TRUE(WaitUntil([&] { return kill(player, 0) == -1 && errno == ESRCH; }, kPatience));
}

TEST_F(ThroughTheClient, TheHostReadsAFrameComposedFromAPluginWindow)
{
    ASSERT_TRUE(Open());
    ASSERT_TRUE(run.Do("window shown 0 0 320 240 active"));
    ASSERT_TRUE(run.Do("draw shown 5 0 0 0 0 320 240"));
    ASSERT_TRUE(listener.WaitForFrames(1, kPatience, [&] { FlashUpdate(client, 100000); }));

    FlashLockImage(client);
    const uint8_t* pixels = static_cast<const uint8_t*>(FlashGetImage(client));
    ASSERT_NE(pixels, nullptr);
    const int pitch = FlashGetPitch(client);
    EXPECT_EQ(pitch, 640 * 4);
    for (const auto& point : {std::make_pair(0, 0), std::make_pair(319, 239), std::make_pair(100, 7)}) {
        uint32_t pixel = 0;
        std::memcpy(&pixel, pixels + point.second * pitch + point.first * 4, 4);
        EXPECT_EQ(pixel, StandInPixel(5, point.first, point.second));
    }
    FlashUnlockImage(client);
}

// One frame signal per new picture: a host that keeps updating hears of each
// drawing once, and of nothing more while the window stays as it is.
TEST_F(ThroughTheClient, EachNewPictureIsSignalledOnce)
{
    ASSERT_TRUE(Open());
    ASSERT_TRUE(run.Do("window shown 0 0 320 240 active updates"));
    std::atomic<bool> updating{true};
    std::thread host([&] {
        while (updating)
            FlashUpdate(client, 50000);
    });
    auto updateReports = [&] {
        size_t count = 0;
        for (const std::string& line : run.Diagnostics().Lines())
            count += line == "standin shown update";
        return count;
    };
    for (int picture = 1; picture <= 3; ++picture) {
        ASSERT_TRUE(run.Do("draw shown " + std::to_string(picture) + " 0 0 0 0 320 240"));
        EXPECT_TRUE(listener.WaitForFrames(picture, kPatience));
        // Two more ticks of the render loop after the drawing: the first of
        // them has finished, with whatever it signalled.
        const size_t ticks = updateReports();
        ASSERT_TRUE(WaitUntil([&] { return updateReports() >= ticks + 2; }, kPatience));
        EXPECT_EQ(listener.Frames(), picture) << "after picture " << picture;
    }
    updating = false;
    host.join();
}

// The player ends after 10 seconds without a line; a host that keeps
// calling FlashUpdate pings it.
TEST_F(ThroughTheClient, AHostThatKeepsUpdatingKeepsThePlayerAlive)
{
    ASSERT_TRUE(Open());
    const auto until = std::chrono::steady_clock::now() + 13s;
    while (std::chrono::steady_clock::now() < until)
        FlashUpdate(client, 100000);
    EXPECT_EQ(listener.Count("OnPlaybackEnded"), 0);
    EXPECT_EQ(outcomes.Of("PING"), "nothing");
    EXPECT_TRUE(run.Do("pid")) << "the player still runs";
}

} // namespace

namespace {

TEST(InstalledPlayerThroughTheClient, AHostPointedAtTheRunDirectoryPlays)
{
    InstalledRunDirectory installation;
    ASSERT_TRUE(installation.Installed());
    RecordingListener listener;
    FlashClient* client = FlashCreate(0);
    FlashSetCallback(client, &listener);
    FlashSetWorkingPath(client, installation.Path().c_str());
    const char* names[] = {"src"};
    const char* values[] = {"about:blank"};
    ASSERT_EQ(FlashOpen(client, 1, names, values), 1);
    EXPECT_TRUE(listener.WaitFor("OnPlaybackStarted", kPatience));
    EXPECT_EQ(listener.Lines().front(), "OnConfigChange 640 360");
    FlashClose(client);
}

} // namespace
