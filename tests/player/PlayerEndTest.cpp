#include "PlayerHost.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <thread>

namespace {

bool ExitedWithZero(int status)
{
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(PlayerEnd, StopSendsEndAndExitsWithZero)
{
    const struct {
        const char* stop;
        bool pageEngine;
    } cases[] = {{"STOP", false}, {"STOPPING", false}, {"STOP", true}};
    for (const auto& c : cases) {
        PlayerOptions options;
        options.pageEngine = c.pageEngine;
        PlayerHost player(options);
        ASSERT_TRUE(player.WaitForStart());
        player.Send(c.stop);
        EXPECT_TRUE(player.Events().WaitForLine("END PLAYBACK 2", kPatience)) << c.stop;
        int status = -1;
        ASSERT_TRUE(player.WaitForExit(kPatience, &status)) << c.stop;
        EXPECT_TRUE(ExitedWithZero(status)) << c.stop << (c.pageEngine ? " with the page engine" : "");
    }
}

TEST(PlayerEnd, ElevenSecondsWithoutALineEndThePlayer)
{
    PlayerHost player;
    ASSERT_TRUE(player.WaitForStart());
    EXPECT_TRUE(player.Events().WaitForLine("END PLAYBACK 2", 11s + kPatience));
    EXPECT_TRUE(player.Events().WaitForEnd(kPatience)) << "the player closes its event pipe";
    int status = -1;
    ASSERT_TRUE(player.WaitForExit(kPatience, &status));
    EXPECT_TRUE(ExitedWithZero(status));
}

TEST(PlayerEnd, EndOfInputEndsThePlayerAtOnce)
{
    PlayerHost player;
    ASSERT_TRUE(player.WaitForStart());
    player.SendRaw("PAU");
    player.CloseInput();
    int status = -1;
    ASSERT_TRUE(player.WaitForExit(kPatience, &status));
    EXPECT_TRUE(ExitedWithZero(status));
    const std::vector<std::string> events = player.Events().Lines();
    EXPECT_EQ(std::find(events.begin(), events.end(), "END PLAYBACK 2"), events.end());
}

// The signal ends the main loop; the player then shuts down through DeInit,
// which also stops the command reader, and returns from main.
TEST(PlayerEnd, QuitSignalsEndThePlayerThroughItsShutdown)
{
    for (const int signal : {SIGINT, SIGQUIT}) {
        PlayerHost player;
        ASSERT_TRUE(player.WaitForStart());
        ASSERT_TRUE(player.Do("mouse")) << "the main loop runs, so the handlers are in place";
        player.Signal(signal);
        int status = -1;
        ASSERT_TRUE(player.WaitForExit(kPatience, &status)) << signal;
        EXPECT_TRUE(ExitedWithZero(status)) << signal;
    }
}

TEST(PlayerEnd, AnIdlePlayerEndsOnAQuitSignal)
{
    PlayerOptions options;
    options.attachFrameBuffer = false;
    PlayerHost player(options);
    ASSERT_TRUE(player.Do("mouse")) << "the main loop runs, so the handlers are in place";
    player.Signal(SIGINT);
    int status = -1;
    ASSERT_TRUE(player.WaitForExit(kPatience, &status));
    EXPECT_TRUE(ExitedWithZero(status));
}

} // namespace
