// SPDX-License-Identifier: LGPL-2.1-or-later
// Distinct page frames per second that reach a host through flashclient
// while the page plays a 30 fps and a 60 fps clip in render-browser mode,
// with the CPU of the player and of its web processes meanwhile.
//   build/bench/page_frames_bench [run directory]

#include "HostListeners.h"
#include "PixelAreaHash.h"
#include "ProcessCpu.h"
#include "TestClips.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPageWidth = 1280;
constexpr int kPageHeight = 720;
constexpr int kVideoWidth = 320;
constexpr int kVideoHeight = 180;
constexpr int kMeasureSeconds = 8;
constexpr int kUpdateMicroseconds = 100000;
constexpr int kPaintRate = 60;

// OnNewFrame runs on the host's thread inside FlashUpdate, OnPlaybackEnded on
// the client's event thread.
class FrameListener : public FlashPlayerListenerBase {
public:
    void OnNewFrame() override { ++frames; }
    void OnPlaybackEnded() override { ended = true; }

    std::atomic<int> frames{0};
    std::atomic<bool> ended{false};
};

// The video's area of the page frame; 0 while the frame is not the page's.
uint64_t HashVideoArea(FlashClient* client)
{
    FlashLockImage(client);
    uint64_t hash = 0;
    const auto* pixels = static_cast<const unsigned char*>(FlashGetImage(client));
    if (pixels && FlashGetWidth(client) == kPageWidth && FlashGetHeight(client) == kPageHeight)
        hash = HashPixelArea(pixels, FlashGetPitch(client), kVideoWidth, kVideoHeight);
    FlashUnlockImage(client);
    return hash;
}

std::string WritePage(const std::string& directory, const std::string& clip, int framesPerSecond)
{
    const std::string path = directory + "/video-" + std::to_string(framesPerSecond) + ".html";
    const std::string html = "<html><body style='margin:0;background:black'>"
                             "<video src='file://" + clip + "' autoplay loop width='320' height='180' "
                             "style='position:absolute;left:0;top:0'></video></body></html>";
    g_file_set_contents(path.c_str(), html.c_str(), -1, nullptr);
    return "file://" + path;
}

// Updates until the video area has changed a few times, i.e. the video plays
// in the page frames; false after a minute.
bool WaitForPlayback(FlashClient* client, FrameListener& listener)
{
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    uint64_t last = 0;
    int changes = 0;
    while (Clock::now() < deadline && !listener.ended) {
        const int before = listener.frames;
        FlashUpdate(client, kUpdateMicroseconds);
        if (listener.frames == before)
            continue;
        const uint64_t hash = HashVideoArea(client);
        if (hash != 0 && last != 0 && hash != last && ++changes >= 5)
            return true;
        last = hash;
    }
    return false;
}

void Measure(const std::string& runDirectory, const std::string& directory, int framesPerSecond)
{
    const std::string clip = MakeTestClip(directory, framesPerSecond, 20);
    if (clip.empty()) {
        std::printf("%d fps: could not make the test clip\n", framesPerSecond);
        return;
    }
    const std::string page = WritePage(directory, clip, framesPerSecond);
    FrameListener listener;
    FlashClient* client = FlashCreate(0);
    FlashSetCallback(client, &listener);
    FlashSetWorkingPath(client, runDirectory.c_str());
    // The control script turns render-browser mode on and sets the paint rate, as a site's script does.
    const std::string script = directory + "/render-browser.js";
    std::ofstream(script) << "kestu.renderBrowser = true;\nkestu.browserFps = " << kPaintRate << ";\n";
    const std::string scriptUrl = "file://" + script;
    const char* names[] = {"src", "width", "height", "ks-jsactions"};
    const char* values[] = {page.c_str(), "1280", "720", scriptUrl.c_str()};
    if (FlashOpen(client, 4, names, values) != 1 || !WaitForPlayback(client, listener)) {
        std::printf("%d fps: the clip did not play in the page frames\n", framesPerSecond);
        FlashClose(client);
        return;
    }
    const pid_t player = FindChild(getpid(), "pagehost");
    const double playerBefore = ProcessCpuSeconds(player);
    const double webBefore = ChildrenCpuSeconds(player, "WebKitWebProces");
    const double hostBefore = OwnCpuSeconds();
    int frames = 0, distinct = 0;
    uint64_t last = 0;
    const Clock::time_point start = Clock::now();
    while (Clock::now() - start < std::chrono::seconds(kMeasureSeconds)) {
        const int before = listener.frames;
        FlashUpdate(client, kUpdateMicroseconds);
        if (listener.frames == before)
            continue;
        ++frames;
        const uint64_t hash = HashVideoArea(client);
        if (hash != last)
            ++distinct;
        last = hash;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double playerCpu = ProcessCpuSeconds(player) - playerBefore;
    const double webCpu = ChildrenCpuSeconds(player, "WebKitWebProces") - webBefore;
    const double hostCpu = OwnCpuSeconds() - hostBefore;
    std::printf("%d fps clip (%dx%d in a %dx%d page, paint rate %d): %.1f distinct page frames/s at the host, "
                "%.1f frames/s announced; CPU: player %.0f%%, web process %.0f%%, host %.0f%% (of one core)\n",
                framesPerSecond, kVideoWidth, kVideoHeight, kPageWidth, kPageHeight, kPaintRate, distinct / seconds,
                frames / seconds, 100 * playerCpu / seconds, 100 * webCpu / seconds, 100 * hostCpu / seconds);
    FlashClose(client);
}

} // namespace

int main(int argc, char** argv)
{
    const std::string runDirectory = argc > 1 ? argv[1] : KESTU_BENCH_RUN_DIR;
    // The page and its clip are local files, which the engine's sandbox does
    // not share with the web process; host_bench sandbox measures its cost.
    g_setenv("KESTU_SANDBOX", "off", FALSE);
    gchar* made = g_dir_make_tmp("page-frames-bench-XXXXXX", nullptr);
    const std::string directory = made;
    g_free(made);

    Measure(runDirectory, directory, 30);
    Measure(runDirectory, directory, 60);

    for (const char* name : {"video-30.html", "video-60.html", "clip-30.webm", "clip-60.webm", "render-browser.js"})
        g_remove((directory + "/" + name).c_str());
    g_rmdir(directory.c_str());
    return 0;
}
