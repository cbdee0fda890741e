// SPDX-License-Identifier: LGPL-2.1-or-later
// A page whose video sits among decoys, played through flashclient: the
// player shows the video alone, and in render-browser mode the whole page
// with the video playing in its place.
//
// The clip is GStreamer's moving ball (white on black, so its pixels are
// greys); every decoy and the page itself have a saturated colour no frame
// of the clip has.

#include "ClipFrames.h"
#include "ClipSite.h"
#include "FrameHost.h"

#include <gtest/gtest.h>

#include <glib.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace {

// Each decoy fails one rule of the choice and comes before the video in the
// page, so a rule that let it through would show it instead:
//   EMBED 960 x 240           ratio 4
//   VIDEO banner 300 x 100    too low
//   IFRAME 200 x 200          too small
//   VIDEO offside 400 x 240   left of the page
//   VIDEO hidden 320 x 240    not visible
const char* kDecoyPage = R"HTML(<html><body style="margin:0;overflow:hidden;background:rgb(255,255,0)">
<embed src="wide.swf" type="application/x-shockwave-flash"
  style="position:absolute;left:0;top:0;width:960px;height:240px;background:rgb(255,128,0)">
<video src="banner.webm" autoplay muted loop
  style="position:absolute;left:970px;top:0;width:300px;height:100px;background:rgb(255,0,255)"></video>
<iframe src="frame.html" srcdoc="<body style='margin:0;background:rgb(0,255,255)'></body>"
  style="position:absolute;left:1000px;top:110px;width:200px;height:200px;border:0"></iframe>
<video src="offside.webm" autoplay muted loop
  style="position:absolute;left:-100px;top:250px;width:400px;height:240px;background:rgb(0,255,0)"></video>
<video src="hidden.webm" autoplay muted loop
  style="position:absolute;left:950px;top:400px;width:320px;height:240px;background:rgb(0,0,255);visibility:hidden"></video>
<video src="moving.webm" autoplay muted loop
  style="position:absolute;left:300px;top:340px;width:640px;height:360px"></video>
</body></html>)HTML";

// Pixel words of the page: 0xAARRGGBB.
constexpr uint32_t kPageYellow = 0xFFFFFF00;
constexpr uint32_t kWideOrange = 0xFFFF8000;
constexpr uint32_t kBannerMagenta = 0xFFFF00FF;
constexpr uint32_t kFrameCyan = 0xFF00FFFF;
constexpr uint32_t kOffsideGreen = 0xFF00FF00;
constexpr uint32_t kHiddenBlue = 0xFF0000FF;
constexpr uint32_t kPageColours[] = {kPageYellow, kWideOrange, kBannerMagenta, kFrameCyan, kOffsideGreen, kHiddenBlue};

// The video's place in the page.
constexpr int kVideoX = 300;
constexpr int kVideoY = 340;
constexpr int kVideoWidth = 640;
constexpr int kVideoHeight = 360;

bool HasPageColour(const HostFrame& frame)
{
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x)
            for (uint32_t colour : kPageColours)
                if (Near(frame.Pixel(x, y), colour, 48))
                    return true;
    return false;
}

// The decoy page on a 1280 x 720 picture, with a control script.
class VideoAmongDecoys : public ::testing::Test {
protected:
    bool Open(const std::string& controlScript)
    {
        return site.Serving() && host.Open(site.PlayerParameters(kDecoyPage, controlScript));
    }

    ClipSite site;
    FrameHost host;
};

// The preloader, whose picture is dark too, is not shown: every picture
// from the start is the page's or the video's.
const char* kWithoutPreloader = "kestu.preloader = '';\n";

TEST_F(VideoAmongDecoys, ThePlayerChoosesTheVideoAndItsFramesAreTheClipAlone)
{
    ASSERT_TRUE(Open(kWithoutPreloader));

    ASSERT_TRUE(host.WaitForCall("OnConfigChange 640 360", kFramePatience)) << "the video's size reaches the host";
    EXPECT_EQ(ConfigCalls(host), std::vector<std::string>({"OnConfigChange 1280 720", "OnConfigChange 640 360"}));
    const ClipWatch watch = WatchTheClip(host, kVideoWidth, kVideoHeight, HasPageColour);
    EXPECT_GE(watch.pictures, kDistinctPictures) << "of " << watch.frames << " frames: the clip moves in the frames";
    EXPECT_EQ(watch.marked, 0) << "no decoy's and no page's colour in the video's frames";
    EXPECT_EQ(watch.foreign, 0) << "every frame after the choice has the video's size";
}

// The control script keeps the page as the picture and paints it as often
// as the clip changes.
const char* kRenderBrowserScript = "kestu.preloader = '';\n"
                                   "kestu.renderBrowser = true;\n"
                                   "kestu.autoChoosePlayer = false;\n"
                                   "kestu.browserFps = 30;\n";

// The page's own pixels where they are certain, its ground and each decoy
// that is drawn: the first place that differs, or "" when none does.
std::string DifferenceFromThePage(const HostFrame& frame)
{
    const struct {
        int x, y;
        uint32_t colour;
    } places[] = {
        {480, 120, kWideOrange},  {1120, 50, kBannerMagenta}, {1100, 210, kFrameCyan},
        {150, 370, kOffsideGreen}, {1100, 520, kPageYellow},  {620, 320, kPageYellow},
        {10, 710, kPageYellow},    {1275, 715, kPageYellow},
    };
    for (const auto& place : places) {
        const uint32_t pixel = frame.Pixel(place.x, place.y);
        if (pixel != place.colour) {
            char text[80];
            std::snprintf(text, sizeof text, "(%d, %d) is %08X, not %08X", place.x, place.y, pixel, place.colour);
            return text;
        }
    }
    return std::string();
}

TEST_F(VideoAmongDecoys, InRenderBrowserModeThePageIsThePictureWithTheVideoPlayingInPlace)
{
    ASSERT_TRUE(Open(kRenderBrowserScript));

    ASSERT_TRUE(host.WaitForFrame(
        [](const HostFrame& frame) {
            return frame.width == 1280 && frame.height == 720 && DifferenceFromThePage(frame).empty();
        },
        kFramePatience))
        << "the page is drawn";
    std::set<uint64_t> pictures;
    int pageFrames = 0;
    std::string pageDifference;
    host.WaitForFrame(
        [&](const HostFrame& frame) {
            ++pageFrames;
            if (pageDifference.empty())
                pageDifference = frame.width == 1280 && frame.height == 720 ? DifferenceFromThePage(frame) : "size";
            if (LooksLikeTheClip(frame, kVideoX, kVideoY, kVideoWidth, kVideoHeight))
                pictures.insert(AreaHash(frame, kVideoX, kVideoY, kVideoWidth, kVideoHeight));
            return pictures.size() >= kDistinctPictures;
        },
        kFramePatience);
    EXPECT_GE(pictures.size(), kDistinctPictures) << "of " << pageFrames << " page frames: the clip moves in place";
    EXPECT_EQ(pageDifference, "") << "around the video every frame is the page";
    EXPECT_EQ(ConfigCalls(host), std::vector<std::string>({"OnConfigChange 1280 720"})) << "the page stays the picture";
}

} // namespace
