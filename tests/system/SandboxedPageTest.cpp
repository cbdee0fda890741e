// SPDX-License-Identifier: LGPL-2.1-or-later
// The page's web process in the engine's sandbox, through the real client
// and player: it runs in a mount namespace of its own where nothing of the
// user's home, the player's run directory or the player's files in /tmp is
// seen, a page reads no file of the user's, and the video tap still brings
// the video's frames out.
//
// The player is asked to refuse to play without the sandbox
// (KESTU_SANDBOX=require), so that no test here passes on a player that ran
// its pages unconfined.
#include "ClipFrames.h"
#include "ClipSite.h"
#include "FlashClient.h"
#include "FrameHost.h"
#include "PageProcesses.h"

#include <gtest/gtest.h>

#include <glib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

// A file made for the test in a folder, removed with the object.
class ProbeFile {
public:
    ProbeFile(const std::string& folder, const char* suffix, const std::string& copyOf = std::string())
    {
        std::string pattern = folder + "/kestu-sandbox-probe-XXXXXX" + suffix;
        const int fd = mkstemps(&pattern[0], static_cast<int>(std::strlen(suffix)));
        if (fd < 0)
            return;
        close(fd);
        path = pattern;
        if (copyOf.empty())
            std::ofstream(path) << "private";
        else
            std::filesystem::copy_file(copyOf, path, std::filesystem::copy_options::overwrite_existing);
    }
    ~ProbeFile()
    {
        if (!path.empty())
            std::remove(path.c_str());
    }
    std::string path;
};

std::string Link(const std::string& path)
{
    std::error_code error;
    return std::filesystem::read_symlink(path, error).string();
}

bool Exists(const std::string& path)
{
    return access(path.c_str(), F_OK) == 0;
}

// The page's web processes, once the page has one; none after a minute.
std::vector<pid_t> WaitForPageProcesses(FrameHost& host)
{
    const pid_t player = host.Client()->GetPlayerPid();
    std::vector<pid_t> found;
    for (auto deadline = std::chrono::steady_clock::now() + kFramePatience;
         found.empty() && std::chrono::steady_clock::now() < deadline;) {
        FlashUpdate(host.Client(), 50000);
        found = PageProcessesOf(player);
    }
    return found;
}

class SandboxedPage : public ::testing::Test {
protected:
    void SetUp() override { setenv("KESTU_SANDBOX", "require", 1); }
    void TearDown() override { unsetenv("KESTU_SANDBOX"); }

    ClipSite site;
    FrameHost host;
};

TEST_F(SandboxedPage, TheWebProcessSeesNothingOfTheUsersOrThePlayersFiles)
{
    // ~/.cache too: the engine would share GStreamer's registry folder,
    // which is that by default.
    const ProbeFile inHome(g_get_home_dir(), ""), inCache(g_get_user_cache_dir(), ""),
        inRunDirectory(KESTU_TEST_RUN_DIR, "");
    ASSERT_FALSE(inHome.path.empty());
    ASSERT_FALSE(inCache.path.empty());
    ASSERT_FALSE(inRunDirectory.path.empty());
    ASSERT_TRUE(site.Serving() && host.Open(site.PlayerParameters("<html><body>page</body></html>", "")));
    const std::vector<pid_t> processes = WaitForPageProcesses(host);
    ASSERT_FALSE(processes.empty()) << "the page has a web process";

    const pid_t player = host.Client()->GetPlayerPid();
    const std::string cookieJar = "/tmp/ks-fw-cookie-" + std::to_string(player) + ".dmp";
    const std::string seen[] = {inHome.path, inCache.path, inRunDirectory.path, cookieJar,
                                site.FileUrl("page.html").substr(7)};
    for (const std::string& path : seen)
        ASSERT_TRUE(Exists(path)) << path << " is there outside the sandbox";
    for (const pid_t process : processes) {
        const std::string proc = "/proc/" + std::to_string(process);
        EXPECT_NE(Link(proc + "/ns/mnt"), Link("/proc/" + std::to_string(player) + "/ns/mnt"))
            << "the web process has a mount namespace of its own";
        ASSERT_TRUE(Exists(proc + "/root/usr/lib")) << "its files are read through " << proc << "/root";
        for (const std::string& path : seen)
            EXPECT_FALSE(Exists(proc + "/root" + path)) << path << " is seen inside";
    }
}

// Squares a page paints once it knows: green when the read failed, blue
// when it succeeded; grey while it does not know.
constexpr uint32_t kFailedGreen = 0xFF00FF00;
constexpr uint32_t kReadBlue = 0xFF0000FF;

std::string FileReadingPage(const std::string& userFile, const std::string& siteClip)
{
    return R"HTML(<html><body style="margin:0;background:black">
<div id="fetch" style="position:absolute;left:0;top:0;width:100px;height:100px;background:rgb(128,128,128)"></div>
<div id="user" style="position:absolute;left:100px;top:0;width:100px;height:100px;background:rgb(128,128,128)"></div>
<div id="site" style="position:absolute;left:200px;top:0;width:100px;height:100px;background:rgb(128,128,128)"></div>
<script>
function mark(id, read) { document.getElementById(id).style.background = read ? 'rgb(0,0,255)' : 'rgb(0,255,0)'; }
fetch('file://)HTML" + userFile + R"HTML(').then(function (r) { return r.arrayBuffer(); })
  .then(function () { mark('fetch', true); }, function () { mark('fetch', false); });
function load(id, src) {
  var video = document.createElement('video');
  video.muted = true;
  video.preload = 'auto';
  video.onloadeddata = function () { mark(id, true); };
  video.onerror = function () { mark(id, false); };
  video.src = src;
}
load('user', 'file://)HTML" + userFile + R"HTML(');
load('site', ')HTML" + siteClip + R"HTML(');
</script></body></html>)HTML";
}

// A page over HTTP, and one from a local file (which may name local files):
// neither reads a video of the user's, by fetch or as a video; the site's
// own video, over HTTP, loads all the same.
TEST_F(SandboxedPage, APageReadsNoFileOfTheUsers)
{
    const ProbeFile userVideo(g_get_home_dir(), ".webm", KESTU_TEST_CLIP);
    ASSERT_FALSE(userVideo.path.empty());
    for (const bool local : {false, true}) {
        SCOPED_TRACE(local ? "a page from a local file" : "a page over HTTP");
        site.Add("probe.html", FileReadingPage(userVideo.path, site.Url("/moving.webm")));
        FrameHost probing;
        ASSERT_TRUE(site.Serving() && probing.Open({{"src", local ? site.FileUrl("probe.html") : site.Url("/probe.html")},
                                                    {"width", "1280"},
                                                    {"height", "720"},
                                                    FrameHost::RenderBrowserScript()}));
        HostFrame known;
        const bool decided = probing.WaitForFrame(
            [&](const HostFrame& frame) {
                known = frame;
                for (int x : {50, 150, 250})
                    if (!Near(frame.Pixel(x, 50), kFailedGreen, 8) && !Near(frame.Pixel(x, 50), kReadBlue, 8))
                        return false;
                return true;
            },
            kFramePatience);
        ASSERT_TRUE(decided) << "the page says what it read: " << std::hex << known.Pixel(50, 50) << " "
                             << known.Pixel(150, 50) << " " << known.Pixel(250, 50);
        EXPECT_TRUE(Near(known.Pixel(50, 50), kFailedGreen, 8)) << "fetch of the user's file failed";
        EXPECT_TRUE(Near(known.Pixel(150, 50), kFailedGreen, 8)) << "a video of the user's file failed";
        EXPECT_TRUE(Near(known.Pixel(250, 50), kReadBlue, 8)) << "the site's own video loaded";
    }
}

// The clip's frames come through the tap's ring, a file both sides of the
// sandbox share: they move, with the page's square over them.
TEST_F(SandboxedPage, TheTappedVideoReachesTheHost)
{
    const char* overlaid = R"HTML(<html><body style="margin:0;background:black">
<video src="moving.webm" autoplay muted loop
  style="position:absolute;left:0;top:0;width:640px;height:360px"></video>
<div style="position:absolute;left:0;top:0;width:80px;height:80px;background:rgb(255,0,0);z-index:5"></div>
</body></html>)HTML";
    ASSERT_TRUE(site.Serving() && host.Open(site.PlayerParameters(overlaid, kReportUnpainted)));
    ASSERT_TRUE(host.WaitForCall("OnConfigChange 640 360", kFramePatience)) << "the video is chosen";
    ASSERT_TRUE(host.WaitForCall("OnPlayTime 55", kFramePatience)) << "the page stops painting the video";
    const pid_t player = host.Client()->GetPlayerPid();
    const std::vector<pid_t> processes = PageProcessesOf(player);
    ASSERT_FALSE(processes.empty());
    EXPECT_NE(Link("/proc/" + std::to_string(processes.front()) + "/ns/mnt"),
              Link("/proc/" + std::to_string(player) + "/ns/mnt"));
    const auto hasSquare = [](const HostFrame& frame) { return Near(frame.Pixel(40, 40), 0xFFFF0000, 48); };
    ASSERT_TRUE(host.WaitForFrame(hasSquare, kFramePatience)) << "the page's square over the video";
    const ClipWatch watch = WatchTheClip(host, 640, 360, [&](const HostFrame& frame) { return !hasSquare(frame); });
    EXPECT_GE(watch.pictures, kDistinctPictures) << "of " << watch.frames << " frames: the clip moves in the frames";
    EXPECT_EQ(watch.marked, 0) << "the page's square in every frame";
}

} // namespace
