// SPDX-License-Identifier: LGPL-2.1-or-later
// In render-browser mode a playing VIDEO on view in the page takes its
// frames from the engine's media pipeline as well: the page stops painting
// it, and its frames are drawn in its place over the page's picture, with
// the page's own pixels around it and what the page draws over it on them.

#include "ClipFrames.h"
#include "ClipSite.h"
#include "FrameHost.h"
#include "PixelWords.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>

// After gtest: Xlib's macros (None, Bool) would rename its names.
#include "CompositedWindow.h"

namespace {

// The clip at its own size in a yellow page, a red square over its top left
// corner, and a square far from it that changes colour ten times a second,
// so that the page is painted again while the clip plays.
const char* kPage = R"HTML(<html><body style="margin:0;background:rgb(255,255,0)">
<video src="moving.webm" autoplay muted loop
  style="position:absolute;left:100px;top:50px;width:640px;height:360px"></video>
<div style="position:absolute;left:100px;top:50px;width:80px;height:80px;background:rgb(255,0,0);z-index:5"></div>
<div id="blink" style="position:absolute;left:1000px;top:600px;width:40px;height:40px;background:rgb(0,255,0)"></div>
<script>
var blink = document.getElementById('blink'), colours = ['rgb(0,255,0)', 'rgb(0,0,255)'], shown = 0;
setInterval(function () { shown = 1 - shown; blink.style.background = colours[shown]; }, 100);
</script>
</body></html>)HTML";

constexpr PictureArea kVideo = {100, 50, 640, 360};
constexpr int kPageWidth = 1280;
constexpr int kPageHeight = 720;

// Page pixels on every side of the video.
bool ShowsThePageAround(const HostFrame& frame)
{
    for (const auto& point : {std::make_pair(50, 25), std::make_pair(760, 200), std::make_pair(400, 430),
                              std::make_pair(1270, 710)})
        if (!Near(frame.Pixel(point.first, point.second), 0xFFFFFF00, 48))
            return false;
    return true;
}

bool HasOverlay(const HostFrame& frame)
{
    return Near(frame.Pixel(140, 90), kRed, 48);
}

// The page's yellow where the video is: the page painted without the video,
// and nothing drawn over it.
bool ShowsAHole(const HostFrame& frame)
{
    for (const auto& point : {std::make_pair(420, 230), std::make_pair(300, 350), std::make_pair(700, 100)})
        if (Near(frame.Pixel(point.first, point.second), 0xFFFFFF00, 48))
            return true;
    return false;
}

bool Wrong(const HostFrame& frame)
{
    return !ShowsThePageAround(frame) || !HasOverlay(frame) || ShowsAHole(frame) || ShowsTheKey(frame);
}

// Render-browser mode, the page kept rather than the video chosen, painted
// at the clip's rate.
const std::string kRenderBrowserReportingUnpainted = std::string(kReportUnpainted) +
                                                     "kestu.renderBrowser = true;\n"
                                                     "kestu.autoChoosePlayer = false;\n"
                                                     "kestu.browserFps = 30;\n";

class InPageVideoTap : public ::testing::Test {
protected:
    bool Open(const std::string& page, const std::string& controlScript = kRenderBrowserReportingUnpainted)
    {
        return site.Serving() && host.Open(site.PlayerParameters(page, controlScript));
    }

    ClipSite site;
    FrameHost host;
};

TEST_F(InPageVideoTap, TheVideoIsDrawnInItsPlaceOverThePageWhileThePageNoLongerPaintsIt)
{
    ASSERT_TRUE(Open(kPage));
    ASSERT_TRUE(host.WaitForCall("OnPlayTime 55", kFramePatience)) << "the page stops painting the video";
    ASSERT_TRUE(host.WaitForFrame(HasOverlay, kFramePatience)) << "the page's square over the video";
    const ClipWatch watch = WatchTheClip(host, kPageWidth, kPageHeight, kVideo, Wrong);
    EXPECT_GE(watch.pictures, kDistinctPictures) << "of " << watch.frames << " frames: the clip moves in its place";
    EXPECT_EQ(watch.marked, 0) << "the page around it, its place never empty, the page's square over it";
}

TEST_F(InPageVideoTap, ASubtitleCueIsDrawnOverTheVideoInItsPlace)
{
    site.Add("cues.vtt", kSubtitles);
    ASSERT_TRUE(site.Link("small.webm", KESTU_TEST_SMALL_CLIP));
    ASSERT_TRUE(Open(SubtitledPage(kVideo.left, kVideo.top, kVideo.width, kVideo.height)));
    ASSERT_TRUE(host.WaitForCall("OnPlayTime 55", kFramePatience)) << "the page stops painting the video";
    std::set<uint64_t> pictures;
    int wrong = 0;
    host.WaitForFrame(
        [&](const HostFrame& frame) {
            if (frame.width != kPageWidth || frame.height != kPageHeight)
                return false;
            wrong += !ShowsThePageAround(frame) || ShowsTheKey(frame);
            if (ShowsTheBlueClip(frame, kVideo.left, kVideo.top, kVideo.width, kVideo.height) &&
                ShowsACue(frame, kVideo.left, kVideo.top, kVideo.width, kVideo.height))
                pictures.insert(AreaHash(frame, kVideo.left, kVideo.top, kVideo.width, kVideo.height));
            return pictures.size() >= kDistinctPictures;
        },
        kFramePatience);
    EXPECT_GE(pictures.size(), kDistinctPictures) << "moving pictures of the clip with the cue over them";
    EXPECT_EQ(wrong, 0) << "the page around the video, the key colour nowhere";
}

// A host may read a frame signalled before the one it reads, and then that
// picture again at the next signal: a few repeats are allowed for that. A
// page painted with the video and the video taken again from the page gave
// every picture two signals.
TEST_F(InPageVideoTap, EachFrameSignalBringsANewPicture)
{
    ASSERT_TRUE(Open(kPage));
    const ClipWatch playing = WatchTheClip(host, kPageWidth, kPageHeight, kVideo, [](const HostFrame&) { return false; });
    ASSERT_GE(playing.pictures, kDistinctPictures) << "the clip plays";

    constexpr int kSignals = 60;
    int signals = 0, repeated = 0;
    uint64_t last = 0;
    host.WaitForFrame(
        [&](const HostFrame& frame) {
            const uint64_t picture = AreaHash(frame, 0, 0, frame.width, frame.height);
            repeated += signals > 0 && picture == last;
            last = picture;
            return ++signals >= kSignals;
        },
        kFramePatience);
    ASSERT_EQ(signals, kSignals);
    EXPECT_LE(repeated, kSignals / 10) << "frame signals that brought the picture before";
}

// The host shows the main window, into which the page is painted.
TEST(InPageVideoTapCompositing, TheMainWindowShowsTheVideoInItsPlaceOverThePage)
{
    const CompositingEnvironment compositing;
    ClipSite site;
    FrameHost host;
    ASSERT_TRUE(site.Serving() && host.Open(site.PlayerParameters(kPage, kRenderBrowserReportingUnpainted)));
    ASSERT_TRUE(host.WaitForCall("OnPlayTime 55", kFramePatience)) << "the page stops painting the video";
    ShownWindow shown(host.Client());
    ASSERT_TRUE(shown.Ready()) << "the display composites";

    std::set<uint64_t> pictures;
    int marked = 0;
    bool overlaid = false;
    const auto deadline = std::chrono::steady_clock::now() + kFramePatience;
    while (std::chrono::steady_clock::now() < deadline && pictures.size() < kDistinctPictures) {
        FlashUpdate(host.Client(), 20000);
        const HostFrame window = shown.Read();
        if (window.width != kPageWidth || window.height != kPageHeight)
            continue;
        // From the first picture with the page's square over the video on.
        overlaid = overlaid || HasOverlay(window);
        if (!overlaid)
            continue;
        marked += Wrong(window);
        if (LooksLikeTheClip(window, kVideo.left, kVideo.top, kVideo.width, kVideo.height))
            pictures.insert(AreaHash(window, kVideo.left, kVideo.top, kVideo.width, kVideo.height));
    }
    EXPECT_GE(pictures.size(), kDistinctPictures) << "the clip moves in its place";
    EXPECT_EQ(marked, 0) << "the page around it, its place never empty, the page's square over it";
}

// The page hides its video, which plays all the same: nothing of it is
// drawn over the page. Once it has played a second, the control script
// turns the page blue: the picture after that shows where the video is.
const char* kHiddenVideoPage = R"HTML(<html><body style="margin:0;background:rgb(255,255,0)">
<video src="moving.webm" autoplay muted loop
  style="position:absolute;left:100px;top:50px;width:640px;height:360px;visibility:hidden"></video>
</body></html>)HTML";

const char* kBlueOncePlayed =
    "kestu.preloader = '';\n"
    "kestu.renderBrowser = true;\n"
    "kestu.autoChoosePlayer = false;\n"
    "kestu.browserFps = 30;\n"
    "kestu.onDocumentLoaded = function () {\n"
    "  var timer = setInterval(function () {\n"
    "    if (browser.execute(\"document.querySelector('video').currentTime > 1\") != 'true') return;\n"
    "    clearInterval(timer);\n"
    "    browser.execute(\"document.body.style.background = 'rgb(0,0,255)'\");\n"
    "  }, 100);\n"
    "};\n";

TEST_F(InPageVideoTap, AVideoThePageHidesIsNotDrawnOverThePage)
{
    ASSERT_TRUE(Open(kHiddenVideoPage, kBlueOncePlayed));
    int withTheClip = 0;
    HostFrame blue;
    ASSERT_TRUE(host.WaitForFrame(
        [&](const HostFrame& frame) {
            withTheClip += LooksLikeTheClip(frame, kVideo.left, kVideo.top, kVideo.width, kVideo.height);
            if (frame.width != kPageWidth || !Near(frame.Pixel(50, 25), kBlue, 48))
                return false;
            blue = frame;
            return true;
        },
        kFramePatience))
        << "the page turns blue";
    EXPECT_TRUE(Near(blue.Pixel(420, 230), kBlue, 48) && Near(blue.Pixel(110, 60), kBlue, 48))
        << "the page, not the video, where the video is";
    EXPECT_EQ(withTheClip, 0);
}

} // namespace
