// SPDX-License-Identifier: LGPL-2.1-or-later
// Faults of the page under the real player with its engine: a page process
// that dies, and a page whose server never answers.
#include "ChannelRemains.h"
#include "ClipFrames.h"
#include "ClipSite.h"
#include "ClientRunDirectory.h"
#include "CommandOutcome.h"
#include "FlashClient.h"
#include "FrameHost.h"
#include "LocalHttpServer.h"
#include "PageProcesses.h"
#include "PixelWords.h"
#include "PlayerHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A page whose background turns from red to blue and back four times a
// second, so that a host sees whether the page is alive.
const char* kBlinkingPage =
    "<html><body style='margin:0;background:rgb(255,0,0)'><script>"
    "var red = true;"
    "setInterval(function () { red = !red; document.body.style.background = red ? 'rgb(255,0,0)' : 'rgb(0,0,255)'; }, "
    "250);"
    "</script></body></html>";

bool Shows(const HostFrame& frame, uint32_t colour)
{
    return frame.Pixel(5, 5) == colour && frame.Pixel(frame.width - 5, frame.height - 5) == colour;
}

class PageFaults : public ::testing::Test {
protected:
    ClientRunDirectory run{true};
    CommandOutcome outcomes{run.Diagnostics()};
};

// Kills the player's page processes; true once one that was not killed runs.
bool KillPageProcessesAndWaitForANewOne(pid_t player)
{
    const std::vector<pid_t> killed = PageProcessesOf(player);
    if (killed.empty())
        return false;
    for (pid_t process : killed)
        kill(process, SIGKILL);
    return WaitUntil(
        [&] {
            const std::vector<pid_t> now = PageProcessesOf(player);
            return std::any_of(now.begin(), now.end(), [&](pid_t pid) {
                return std::find(killed.begin(), killed.end(), pid) == killed.end();
            });
        },
        kFaultPatience);
}

// The video tap's frame rings the process has mapped (each is one mapping of
// a file named "ring-...", removed from its folder once the player opened it).
int FrameRingsMappedBy(pid_t process)
{
    std::ifstream maps("/proc/" + std::to_string(process) + "/maps");
    int rings = 0;
    for (std::string line; std::getline(maps, line);)
        rings += line.find("/ring-") != std::string::npos;
    return rings;
}

// The page is loaded again in a new page process, and the host goes on
// receiving its frames; the player still answers the host.
TEST_F(PageFaults, AfterThePageProcessIsKilledTheHostKeepsReceivingThePage)
{
    LocalHttpServer server;
    server.Route("/blink.html", {200, "text/html", kBlinkingPage});
    FrameHost host(run.Path());
    ASSERT_TRUE(host.Open({{"src", server.Url("/blink.html")}, FrameHost::RenderBrowserScript()}));
    ASSERT_TRUE(host.WaitForFrame([](const HostFrame& f) { return Shows(f, kRed); }, kFramePatience));
    ASSERT_TRUE(host.WaitForFrame([](const HostFrame& f) { return Shows(f, kBlue); }, kFramePatience));

    EXPECT_TRUE(KillPageProcessesAndWaitForANewOne(host.Client()->GetPlayerPid())) << "a new page process";

    EXPECT_TRUE(host.WaitForFrame([](const HostFrame& f) { return Shows(f, kRed); }, kFramePatience));
    EXPECT_TRUE(host.WaitForFrame([](const HostFrame& f) { return Shows(f, kBlue); }, kFramePatience))
        << "the reloaded page is alive";
    EXPECT_EQ(host.Listener().Count("OnPlaybackEnded"), 0);

    FlashPause(host.Client());
    EXPECT_EQ(outcomes.Of("PAUSE"), "JSPause");
    host.Client()->SendCommand("STOP\n");
    EXPECT_TRUE(host.Listener().WaitFor("OnPlaybackEnded", kFaultPatience));
}

// A video the player takes from the engine's media pipeline.
const char* kVideoPage = R"HTML(<html><body style="margin:0;background:black">
<video src="moving.webm" autoplay muted loop
  style="position:absolute;left:0;top:0;width:640px;height:360px"></video>
</body></html>)HTML";

// The reloaded page plays its video in a new page process, which writes its
// frames into rings of its own: the host gets the clip from those, not the
// last frame of the killed process.
TEST_F(PageFaults, AfterThePageProcessIsKilledTheVideosFramesReachTheHostAgain)
{
    ClipSite site;
    FrameHost host(run.Path());
    ASSERT_TRUE(site.Serving() && host.Open(site.PlayerParameters(kVideoPage, kReportUnpainted)));
    ASSERT_TRUE(host.WaitForCall("OnPlayTime 55", kFramePatience)) << "the page stops painting the video";
    const ClipWatch before = WatchTheClip(host, 640, 360, [](const HostFrame&) { return false; });
    ASSERT_GE(before.pictures, kDistinctPictures) << "of " << before.frames << " frames: the clip moves";

    const pid_t player = host.Client()->GetPlayerPid();
    EXPECT_EQ(FrameRingsMappedBy(player), 1);
    ASSERT_TRUE(KillPageProcessesAndWaitForANewOne(player)) << "a new page process";

    const ClipWatch after = WatchTheClip(host, 640, 360, [](const HostFrame&) { return false; });
    EXPECT_GE(after.pictures, kDistinctPictures) << "of " << after.frames << " frames after the reload";
    int mapped = 0;
    EXPECT_TRUE(WaitUntil([&] { return (mapped = FrameRingsMappedBy(player)) == 1; }, kFaultPatience))
        << "the killed process's ring is let go: " << mapped << " mapped";
}

TEST_F(PageFaults, APageThatNeverLoadsLeavesThePlayerTakingCommandsAndStopEndsIt)
{
    // The page's request is taken and never answered.
    LocalHttpServer server;
    server.Hold("/never");
    FrameHost host(run.Path());
    ASSERT_TRUE(host.Open({{"src", server.Url("/never")}, FrameHost::RenderBrowserScript()}));
    ASSERT_TRUE(WaitUntil([&] { return !server.Requests().empty(); }, kFaultPatience))
        << "the engine asked for the page";

    FlashPause(host.Client());
    EXPECT_EQ(outcomes.Of("PAUSE"), "JSPause");
    FlashSmallStep(host.Client(), false);
    EXPECT_EQ(outcomes.Of("STEP 0"), "JSStep(forward)");

    const pid_t player = host.Client()->GetPlayerPid();
    host.Client()->SendCommand("STOP\n");
    EXPECT_TRUE(host.Listener().WaitFor("OnPlaybackEnded", kFaultPatience));
    EXPECT_EQ(outcomes.Of("STOP"), "SignalQuit");
    EXPECT_TRUE(WaitUntil([&] { return ProcessEnded(player); }, kFaultPatience)) << "the player ends by itself";
}

// A player that was killed, or ended at once after its host had gone, left
// its frame rings' folder behind: the next player's engine removes it, and
// only it.
TEST_F(PageFaults, RingFoldersOfPlayersThatAreGoneGoWhenTheNextPlayerStarts)
{
    char runtime[] = "/tmp/kestu-runtime-XXXXXX";
    ASSERT_NE(mkdtemp(runtime), nullptr);
    setenv("XDG_RUNTIME_DIR", runtime, 1);
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    waitpid(child, nullptr, 0);
    const std::string gone = std::to_string(child), alive = std::to_string(getpid());
    const struct {
        const char* what;
        std::string folder;
        mode_t mode;
        bool removed;
    } cases[] = {
        {"a gone player's", "kestu-tap-" + gone + "-aaaaaa", 0700, true},
        {"a live player's", "kestu-tap-" + alive + "-bbbbbb", 0700, false},
        {"one open to others", "kestu-tap-" + gone + "-cccccc", 0755, false},
    };
    for (const auto& c : cases) {
        const std::string folder = std::string(runtime) + "/" + c.folder;
        ASSERT_EQ(mkdir(folder.c_str(), c.mode), 0);
        chmod(folder.c_str(), c.mode);
        std::ofstream(folder + "/ring-1-0") << "ring";
    }
    LocalHttpServer server;
    server.Route("/blink.html", {200, "text/html", kBlinkingPage});
    FrameHost host(run.Path());
    const bool opened = host.Open({{"src", server.Url("/blink.html")}, FrameHost::RenderBrowserScript()});
    unsetenv("XDG_RUNTIME_DIR");
    ASSERT_TRUE(opened);
    ASSERT_TRUE(host.WaitForFrame([](const HostFrame& f) { return Shows(f, kRed) || Shows(f, kBlue); }, kFramePatience))
        << "the player's engine has started";
    for (const auto& c : cases)
        EXPECT_EQ(access((std::string(runtime) + "/" + c.folder).c_str(), F_OK) != 0, c.removed) << c.what;
    std::error_code error;
    std::filesystem::remove_all(runtime, error);
}

// Every frame of a tapped video is written to a ring: without a runtime
// folder, and without the sandbox, the rings are in memory too, not in a
// disk's file system.
TEST_F(PageFaults, WithoutARuntimeFolderTheRingsOfAnUnconfinedPlayerAreInMemory)
{
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    const std::string kept = runtime ? runtime : "";
    unsetenv("XDG_RUNTIME_DIR");
    setenv("KESTU_SANDBOX", "off", 1);
    LocalHttpServer server;
    server.Route("/blink.html", {200, "text/html", kBlinkingPage});
    FrameHost host(run.Path());
    const bool opened = host.Open({{"src", server.Url("/blink.html")}, FrameHost::RenderBrowserScript()});
    unsetenv("KESTU_SANDBOX");
    if (!kept.empty())
        setenv("XDG_RUNTIME_DIR", kept.c_str(), 1);
    ASSERT_TRUE(opened);
    ASSERT_TRUE(host.WaitForFrame([](const HostFrame& f) { return Shows(f, kRed) || Shows(f, kBlue); }, kFramePatience))
        << "the player's engine has started";
    const std::string prefix = "kestu-tap-" + std::to_string(host.Client()->GetPlayerPid()) + "-";
    std::string found;
    for (const char* parent : {"/dev/shm", "/tmp"})
        for (const auto& entry : std::filesystem::directory_iterator(parent))
            if (entry.path().filename().string().rfind(prefix, 0) == 0)
                found = entry.path();
    ASSERT_FALSE(found.empty()) << "no ring folder of the player";
    struct statfs about {};
    ASSERT_EQ(statfs(found.c_str(), &about), 0);
    EXPECT_EQ(about.f_type, TMPFS_MAGIC) << found;
}

} // namespace
