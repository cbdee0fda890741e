// SPDX-License-Identifier: LGPL-2.1-or-later
// A chosen VIDEO's frames come from the engine's media pipeline, not from
// the page's painting: the page stops painting the video, and what the page
// draws over it (its cues, a player library's captions) is laid over the
// frames, unless the control script asks for the video to be captured from
// the page.

#include "ClipFrames.h"
#include "ClipSite.h"
#include "FrameHost.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// A red square the page draws over the video's top left corner, as a player
// library draws its captions and controls.
const char* kOverlaidPage = R"HTML(<html><body style="margin:0;background:black">
<video src="moving.webm" autoplay muted loop
  style="position:absolute;left:0;top:0;width:640px;height:360px"></video>
<div style="position:absolute;left:0;top:0;width:80px;height:80px;background:rgb(255,0,0);z-index:5"></div>
</body></html>)HTML";

constexpr uint32_t kOverlayRed = 0xFFFF0000;

bool HasOverlay(const HostFrame& frame)
{
    return Near(frame.Pixel(40, 40), kOverlayRed, 48);
}

class VideoTapFrames : public ::testing::Test {
protected:
    bool Open(const std::string& controlScript)
    {
        return site.Serving() && host.Open(site.PlayerParameters(kOverlaidPage, controlScript));
    }

    ClipSite site;
    FrameHost host;
};

TEST_F(VideoTapFrames, TheVideosFramesReachTheHostWithWhatThePageDrawsOverIt)
{
    ASSERT_TRUE(Open(kReportUnpainted));
    ASSERT_TRUE(host.WaitForCall("OnConfigChange 640 360", kFramePatience)) << "the video is chosen";
    ASSERT_TRUE(host.WaitForCall("OnPlayTime 55", kFramePatience)) << "the page stops painting the video";
    ASSERT_TRUE(host.WaitForFrame(HasOverlay, kFramePatience)) << "the page's square over the video";
    const ClipWatch watch =
        WatchTheClip(host, 640, 360, [](const HostFrame& frame) { return !HasOverlay(frame) || ShowsTheKey(frame); });
    EXPECT_GE(watch.pictures, kDistinctPictures) << "of " << watch.frames << " frames: the clip moves in the frames";
    EXPECT_EQ(watch.marked, 0) << "the square in every frame, the key colour in none";
}

// The engine draws a text track's cues as part of the video, which the page
// no longer paints: they are drawn over the frames all the same.
TEST_F(VideoTapFrames, ASubtitleCueIsDrawnOverTheFrames)
{
    site.Add("cues.vtt", kSubtitles);
    ASSERT_TRUE(site.Serving() && site.Link("small.webm", KESTU_TEST_SMALL_CLIP) &&
                host.Open(site.PlayerParameters(SubtitledPage(0, 0, 640, 360), kReportUnpainted)));
    ASSERT_TRUE(host.WaitForCall("OnConfigChange 640 360", kFramePatience)) << "the video is chosen";
    ASSERT_TRUE(host.WaitForCall("OnPlayTime 55", kFramePatience)) << "the page stops painting the video";
    std::set<uint64_t> pictures;
    int withTheKey = 0;
    host.WaitForFrame(
        [&](const HostFrame& frame) {
            if (frame.width != 640 || frame.height != 360)
                return false;
            withTheKey += ShowsTheKey(frame);
            if (ShowsTheBlueClip(frame, 0, 0, 640, 360) && ShowsACue(frame, 0, 0, 640, 360))
                pictures.insert(AreaHash(frame, 0, 0, 640, 360));
            return pictures.size() >= kDistinctPictures;
        },
        kFramePatience);
    EXPECT_GE(pictures.size(), kDistinctPictures) << "moving pictures of the clip with the cue over them";
    EXPECT_EQ(withTheKey, 0);
}

// The clip is 640 x 360: shown larger, each ring frame is scaled up to
// the element's size.
const char* kLargerPage = R"HTML(<html><body style="margin:0;background:rgb(255,255,0)">
<video src="moving.webm" autoplay muted loop
  style="position:absolute;left:0;top:0;width:960px;height:540px"></video>
</body></html>)HTML";

TEST_F(VideoTapFrames, AVideoShownLargerThanItsFramesIsScaledToTheElement)
{
    ASSERT_TRUE(site.Serving() && host.Open(site.PlayerParameters(kLargerPage, kReportUnpainted)));
    ASSERT_TRUE(host.WaitForCall("OnConfigChange 960 540", kFramePatience)) << "the video is chosen";
    ASSERT_TRUE(host.WaitForCall("OnPlayTime 55", kFramePatience)) << "the page stops painting the video";
    // The ball travels over the whole clip: scaled, it is seen beyond the
    // clip's own 640 x 360.
    bool ballBeyond = false;
    const ClipWatch watch = WatchTheClip(host, 960, 540, [&](const HostFrame& frame) {
        for (int y = 0; y < frame.height && !ballBeyond; y += 2)
            for (int x = y < 380 ? 660 : 0; x < frame.width; x += 2)
                if (Near(frame.Pixel(x, y), 0xFFFFFFFF, 32)) {
                    ballBeyond = true;
                    break;
                }
        return HasPageYellow(frame);
    });
    EXPECT_GE(watch.pictures, kDistinctPictures) << "of " << watch.frames << " frames: the clip moves";
    EXPECT_EQ(watch.marked, 0) << "nothing of the page";
    EXPECT_TRUE(ballBeyond) << "the clip fills the element";
}

// A hidden decoy plays the same address: no ring can be told to be the
// shown video's, so it is captured from the page.
const char* kTwinPage = R"HTML(<html><body style="margin:0;background:black">
<video src="moving.webm" autoplay muted loop
  style="position:absolute;left:0;top:0;width:640px;height:360px"></video>
<video src="moving.webm" autoplay muted loop
  style="position:absolute;left:700px;top:400px;width:320px;height:180px;visibility:hidden"></video>
</body></html>)HTML";

TEST_F(VideoTapFrames, AVideoWhoseAddressAnotherElementPlaysIsCapturedFromThePage)
{
    const std::string withSentinel =
        std::string(kReportUnpainted) + "setTimeout(function () { kestu.notifyCurrentTime(66); }, 4000);\n";
    ASSERT_TRUE(site.Serving() && host.Open(site.PlayerParameters(kTwinPage, withSentinel)));
    ASSERT_TRUE(host.WaitForCall("OnConfigChange 640 360", kFramePatience)) << "the video is chosen";
    const ClipWatch watch = WatchTheClip(host, 640, 360, [](const HostFrame&) { return false; });
    EXPECT_GE(watch.pictures, kDistinctPictures) << "of " << watch.frames << " frames: the clip moves";
    ASSERT_TRUE(host.WaitForCall("OnPlayTime 66", kFramePatience)) << "the sentinel";
    EXPECT_EQ(host.Listener().Count("OnPlayTime 55"), 0) << "the page still paints the video";
}

TEST_F(VideoTapFrames, TheControlScriptCanHaveTheVideoCapturedFromThePage)
{
    ASSERT_TRUE(Open(std::string(kReportUnpainted) + "kestu.captureVideoFromPage = true;\n"));
    ASSERT_TRUE(host.WaitForCall("OnConfigChange 640 360", kFramePatience)) << "the video is chosen";
    EXPECT_TRUE(host.WaitForFrame(
        [](const HostFrame& frame) { return frame.width == 640 && frame.height == 360 && HasOverlay(frame); },
        kFramePatience))
        << "what the page draws over the video is in the frames";
}

} // namespace
