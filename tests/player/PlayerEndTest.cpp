// SPDX-License-Identifier: LGPL-2.1-or-later
#include "CookieJar.h"
#include "PlayerHost.h"
#include "TempDirectory.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// This is true only for a normal exit with status 0. A player killed by a signal fails the
// WIFEXITED check.
bool ExitedWithZero(int status)
{
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// This checks only that the path exists, not whether it can be read or written.
bool Exists(const std::string& path)
{
    return access(path.c_str(), F_OK) == 0;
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
        // "END PLAYBACK 2" must be seen before the exit. A stop command therefore announces the
        // end before the process goes.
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
    // The idle limit is 10 seconds. Waiting 11 seconds plus the usual patience leaves room for the
    // player to notice the timeout.
    EXPECT_TRUE(player.Events().WaitForLine("END PLAYBACK 2", 11s + kPatience));
    // The end of the event pipe is checked separately from the END line. This shows the player
    // closes the pipe and does not just stop writing to it.
    EXPECT_TRUE(player.Events().WaitForEnd(kPatience)) << "the player closes its event pipe";
    int status = -1;
    ASSERT_TRUE(player.WaitForExit(kPatience, &status));
    EXPECT_TRUE(ExitedWithZero(status));
}

// The end of the input ends the player and removes its cookie jar, also
// while the main thread is held in the control script's onInit (stopped by
// the script watchdog only after 5 s).
TEST(PlayerEnd, EndOfInputEndsThePlayerAndRemovesTheCookieJar)
{
    TempDirectory files;
    const struct {
        const char* what;
        const char* file;
        std::string script;
    } cases[] = {{"an idle main loop", "idle.js", "kestu.enableLog(true);\nkestu.onInit = function () { kestu.log('starting'); };\n"},
                 {"a busy main thread", "busy.js",
                  "kestu.enableLog(true);\nkestu.onInit = function () { kestu.log('starting'); for (;;) {} };\n"}};
    for (const auto& c : cases) {
        PlayerOptions options;
        options.params = {{"ks-cookie", "session=secret;"},
                          {"ks-jsactions", "file://" + files.Write(c.file, c.script)}};
        PlayerHost player(options);
        // The jar path depends only on the player's process id. So it is known before the player
        // has finished starting.
        const std::string jar = CookieJar::PathForProcess(static_cast<unsigned long>(player.Pid()));
        // Waiting for the onInit log means the control script is running. In the busy case, the
        // main thread is stuck in its endless loop from here on.
        ASSERT_TRUE(player.Diagnostics().WaitFor(
            [](const std::string& line) { return line.find(") starting") != std::string::npos; }, kPatience))
            << c.what;
        ASSERT_TRUE(Exists(jar)) << c.what;
        // An unfinished command line is left in the pipe when input closes. Neither it nor the end
        // of input may stop the player from exiting with 0.
        player.SendRaw("PAU");
        player.CloseInput();
        int status = -1;
        ASSERT_TRUE(player.WaitForExit(kPatience, &status)) << c.what;
        EXPECT_TRUE(ExitedWithZero(status)) << c.what;
        EXPECT_FALSE(Exists(jar)) << c.what;
        const std::vector<std::string> events = player.Events().Lines();
        // Unlike STOP, the end of input ends the player without announcing "END PLAYBACK 2".
        EXPECT_EQ(std::find(events.begin(), events.end(), "END PLAYBACK 2"), events.end()) << c.what;
    }
}

// The signal ends the main loop; the player then shuts down through DeInit,
// which also stops the command reader, and returns from main.
TEST(PlayerEnd, QuitSignalsEndThePlayerThroughItsShutdown)
{
    // SIGINT and SIGQUIT are both expected to give a normal exit with status 0, not death by
    // signal.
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

// The cookie jar goes however the player ends, also on a quit signal that
// comes while the player is still starting (its control script's onInit
// runs, and is stopped by the script watchdog after 5 s).
TEST(PlayerEnd, AQuitSignalDuringStartUpRemovesTheCookieJar)
{
    TempDirectory files;
    PlayerOptions options;
    options.params = {{"ks-cookie", "session=secret;"},
                      {"ks-jsactions", "file://" + files.Write("control.js", "kestu.enableLog(true);\n"
                                                                             "kestu.onInit = function () {\n"
                                                                             "  kestu.log('starting');\n"
                                                                             "  for (;;) {}\n"
                                                                             "};\n")}};
    PlayerHost player(options);
    const std::string jar = CookieJar::PathForProcess(static_cast<unsigned long>(player.Pid()));
    ASSERT_TRUE(player.Diagnostics().WaitFor(
        [](const std::string& line) { return line.find(") starting") != std::string::npos; }, kPatience));
    ASSERT_TRUE(Exists(jar));
    // The signal arrives while onInit is still in its endless loop. The jar must still be gone
    // once the player exits.
    player.Signal(SIGINT);
    int status = -1;
    ASSERT_TRUE(player.WaitForExit(kPatience, &status));
    EXPECT_TRUE(ExitedWithZero(status));
    EXPECT_FALSE(Exists(jar));
}

TEST(PlayerEnd, AnIdlePlayerEndsOnAQuitSignal)
{
    PlayerOptions options;
    // No frame buffer is attached, and WaitForStart is not called. The test relies only on the
    // "mouse" round trip to know the main loop is running before it sends the signal.
    options.attachFrameBuffer = false;
    PlayerHost player(options);
    ASSERT_TRUE(player.Do("mouse")) << "the main loop runs, so the handlers are in place";
    player.Signal(SIGINT);
    int status = -1;
    ASSERT_TRUE(player.WaitForExit(kPatience, &status));
    EXPECT_TRUE(ExitedWithZero(status));
}

} // namespace
