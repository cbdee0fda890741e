// SPDX-License-Identifier: LGPL-2.1-or-later
// Figures for the engine layer: the cost of one 1280 x 720 page capture,
// and how many distinct page frames a capture driven by the engine's
// invalidations gets from a playing 30 fps and 60 fps video, small and
// over the whole page, with the CPU of this process and of the web process
// meanwhile. The whole-page figures are the engine's own ceiling for what
// a host can get from a 1280 x 720 clip through the player.

#include "osgk/BrowserEventCallback.h"
#include "Figures.h"
#include "MainContextWait.h"
#include "PixelAreaHash.h"
#include "ProcessCpu.h"
#include "TestClips.h"
#include "osgk/Browser.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using OSGK::Impl::IterateUntil;

// The capture buffer is taken to be kWidth pixels of 4 bytes per row; MeasurePlayback hashes with
// a pitch of kWidth * 4.
constexpr int kWidth = 1280;
constexpr int kHeight = 720;
// With 200 captures the median is element 100 and the 95th percentile element 190 of the sorted
// times.
constexpr int kCaptures = 200;
constexpr int kPlaybackSeconds = 5;

// Counts the documents loaded; Load waits for the first.
class LoadCounter : public BrowserEventCallback {
public:
    void OnDocumentLoaded() override { ++loaded; }
    int loaded = 0;
};

// One-shot timeout callback: it sets the flag that ends the capture loop in MeasurePlayback, then
// removes itself.
gboolean MarkDone(gpointer done)
{
    *static_cast<bool*>(done) = true;
    return G_SOURCE_REMOVE;
}

std::string WritePage(const std::string& directory, const std::string& name, const std::string& html)
{
    std::string path = directory + "/" + name;
    g_file_set_contents(path.c_str(), html.c_str(), -1, nullptr);
    return "file://" + path;
}

bool Load(OSGK::Browser& browser, const std::string& url)
{
    // The counter lives on this stack frame, so it is unregistered below before it goes away.
    LoadCounter counter;
    browser.RegisterBrowserEventsCallback(&counter);
    browser.Navigate(url.c_str());
    // False if no document loaded within the limit; the caller then reports the page as not
    // loaded.
    bool loaded = IterateUntil([&] { return counter.loaded > 0; }, 30000);
    browser.RegisterBrowserEventsCallback(nullptr);
    return loaded;
}

double Milliseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

void MeasureCapture(OSGK::Browser& browser, const std::string& directory)
{
    std::string page = WritePage(directory, "capture.html",
                                 "<html><body style='margin:0;background:linear-gradient(45deg,#123,#9cf)'>"
                                 "<h1 style='font:48px sans-serif;color:white'>Kestu capture figures</h1>"
                                 "<p style='font:20px serif;color:#fe8'>A page with text, a gradient and a box.</p>"
                                 "<div style='width:400px;height:200px;background:#c33;border-radius:30px'></div>"
                                 "</body></html>");
    if (!Load(browser, page)) {
        std::printf("capture: page did not load\n");
        return;
    }
    // One untimed capture first, so that the first capture's own cost stays out of the figures.
    browser.UnlockData(browser.LockData());
    std::vector<double> times;
    for (int i = 0; i < kCaptures; ++i) {
        // Invalidated before each capture, so every timed LockData follows a fresh invalidation.
        browser.Invalidate();
        Clock::time_point start = Clock::now();
        const unsigned char* data = browser.LockData();
        times.push_back(Milliseconds(Clock::now() - start));
        browser.UnlockData(data);
    }
    // Sorted so that the middle element is the median and element size * 95 / 100 is the 95th
    // percentile.
    std::sort(times.begin(), times.end());
    double total = 0;
    for (double time : times)
        total += time;
    std::printf("capture of a whole %dx%d page: mean %.3f ms, median %.3f ms, 95th percentile %.3f ms (%d captures)\n",
                kWidth, kHeight, total / times.size(), times[times.size() / 2], times[times.size() * 95 / 100],
                kCaptures);
    PrintFigure("engine.page_capture_1280x720", times[times.size() / 2], "ms");
}

void MeasurePlayback(OSGK::Browser& browser, const std::string& directory, int framesPerSecond, int videoWidth,
                     int videoHeight)
{
    const std::string size = std::to_string(videoWidth) + "x" + std::to_string(videoHeight);
    // A 12-second clip that the page loops, so 5 seconds of capture never reach its end.
    std::string clip = MakeTestClip(directory, framesPerSecond, 12, videoWidth, videoHeight);
    if (clip.empty()) {
        std::printf("%d fps %s: could not make the test clip\n", framesPerSecond, size.c_str());
        return;
    }
    std::string page = WritePage(directory, "video.html",
                                 "<html><body style='margin:0;background:black'>"
                                 "<video src='file://" + clip + "' autoplay loop width='" + std::to_string(videoWidth) +
                                     "' height='" + std::to_string(videoHeight) +
                                     "' style='position:absolute;left:0;top:0'></video></body></html>");
    // A load alone is not enough: the wait goes on until the video has played past its first
    // second, compared as the string "true" from the script.
    if (!Load(browser, page) ||
        !IterateUntil([&] { return browser.EvaluateJavascript("document.querySelector('video').currentTime > 1") ==
                                   "true"; },
                      30000)) {
        std::printf("%d fps %s: the video did not play\n", framesPerSecond, size.c_str());
        return;
    }

    int captures = 0, distinct = 0;
    uint64_t lastHash = 0;
    bool done = false;
    // Linux keeps at most 15 characters of a command name, so "WebKitWebProcess" is matched by
    // this prefix.
    double ownBefore = OwnCpuSeconds(), webBefore = ChildrenCpuSeconds("WebKitWebProces");
    Clock::time_point start = Clock::now();
    g_timeout_add_seconds(kPlaybackSeconds, MarkDone, &done);
    while (!done) {
        // Blocks until a source fires, so the loop wakes on the engine's events and on the
        // MarkDone timer.
        g_main_context_iteration(nullptr, TRUE);
        // Only a page the engine has marked dirty is captured; the other iterations count nothing.
        if (!browser.IsDirty())
            continue;
        const unsigned char* data = browser.LockData();
        // Only the video's own area at the top left is hashed; at 320 x 180 that is 1280 bytes of
        // each of 180 rows.
        uint64_t hash = HashPixelArea(data, kWidth * 4, videoWidth, videoHeight);
        browser.UnlockData(data);
        ++captures;
        // A capture counts as distinct when it differs from the one before; lastHash starts at 0,
        // so the first capture counts unless its hash is 0.
        if (hash != lastHash)
            ++distinct;
        lastHash = hash;
    }
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    double own = OwnCpuSeconds() - ownBefore, web = ChildrenCpuSeconds("WebKitWebProces") - webBefore;
    std::printf("%d fps video (%s in a %dx%d page): %.1f distinct frames/s captured, %.1f captures/s; "
                "CPU: this process %.0f%%, web processes %.0f%% (of one core)\n",
                framesPerSecond, size.c_str(), kWidth, kHeight, distinct / seconds, captures / seconds,
                100 * own / seconds, 100 * web / seconds);
    const std::string name = "engine.video_" + std::to_string(framesPerSecond) + "fps_" + size;
    // At least 1, so the per-frame CPU divides by 1 when no frame was distinct: with 0 frames and
    // 0.4 s of CPU it gives 400 ms.
    const double frames = std::max(distinct, 1);
    PrintFigure(name + ".distinct_frames_per_second", distinct / seconds, "frames/s",
                "limit " + std::to_string(framesPerSecond));
    PrintFigure(name + ".engine_cpu_per_frame", 1000 * own / frames, "ms");
    PrintFigure(name + ".web_cpu_per_frame", 1000 * web / frames, "ms");
    // The clip is removed after each run; video.html is written again by the next run and removed
    // in main.
    g_remove(clip.c_str());
}

} // namespace

int main()
{
    // Ranks the audio sinks NONE so GStreamer picks none of them; FALSE keeps a value already set
    // in the environment.
    g_setenv("GST_PLUGIN_FEATURE_RANK", "alsasink:NONE,pulsesink:NONE,osssink:NONE,oss4sink:NONE,jackaudiosink:NONE",
             FALSE);
    // The page and its clip are local files, which the engine's sandbox does
    // not share with the web process; host_bench sandbox measures its cost.
    g_setenv("KESTU_SANDBOX", "off", FALSE);
    gchar* made = g_dir_make_tmp("engine-bench-XXXXXX", nullptr);
    std::string directory = made;
    g_free(made);

    OSGK::EmbeddingOptions options;
    OSGK::Embedding embedding(options);
    OSGK::Browser browser(embedding, kWidth, kHeight);
    // No object means the engine did not start, and nothing can be measured.
    if (!browser.GetObject()) {
        std::fprintf(stderr, "the engine did not start\n");
        return 1;
    }
    MeasureCapture(browser, directory);
    // Four playback runs: 30 and 60 fps, each with a small 320 x 180 video and with one over the
    // whole page.
    for (int framesPerSecond : {30, 60}) {
        MeasurePlayback(browser, directory, framesPerSecond, 320, 180);
        MeasurePlayback(browser, directory, framesPerSecond, kWidth, kHeight);
    }

    // Removes the two page files; g_rmdir removes only an empty folder, so a file still in it
    // leaves the folder in place.
    for (const char* name : {"capture.html", "video.html"})
        g_remove((directory + "/" + name).c_str());
    g_rmdir(directory.c_str());
    return 0;
}
