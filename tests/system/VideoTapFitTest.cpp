// SPDX-License-Identifier: LGPL-2.1-or-later
// A tapped VIDEO's frames are placed in its box as the page places them:
// each `object-fit` and `object-position` case gives the host the picture
// the page's own capture of the same element gives. The blue clip is
// 320 x 180 on a black page; where its blue ground lies in the element's
// picture is compared, within a few pixels (the edges are scaled).

#include "ClipFrames.h"
#include "ClipSite.h"
#include "FrameHost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>

namespace {

struct FitCase {
    const char* style;
    int width;
    int height;
};

std::ostream& operator<<(std::ostream& out, const FitCase& fitCase)
{
    return out << fitCase.width << "x" << fitCase.height << " {" << fitCase.style << "}";
}

// The rows and columns that hold the clip's blue ground.
struct BlueExtent {
    int left = -1;
    int top = -1;
    int right = -1;
    int bottom = -1;

    bool Found() const { return left >= 0 && top >= 0; }
};

std::ostream& operator<<(std::ostream& out, const BlueExtent& extent)
{
    return out << "[" << extent.left << ", " << extent.top << " .. " << extent.right << ", " << extent.bottom << "]";
}

bool IsBlue(uint32_t pixel)
{
    const int red = (pixel >> 16) & 0xFF, green = (pixel >> 8) & 0xFF, blue = pixel & 0xFF;
    return blue > 80 && red < 60 && green < 60;
}

// A row or column counts when a fifth of it is blue: the ball and the
// scaled edges leave the rest.
BlueExtent FindBlue(const HostFrame& frame)
{
    BlueExtent extent;
    for (int y = 0; y < frame.height; ++y) {
        int blue = 0;
        for (int x = 0; x < frame.width; ++x)
            blue += IsBlue(frame.Pixel(x, y));
        if (blue * 5 >= frame.width) {
            extent.top = extent.top < 0 ? y : extent.top;
            extent.bottom = y;
        }
    }
    for (int x = 0; x < frame.width; ++x) {
        int blue = 0;
        for (int y = 0; y < frame.height; ++y)
            blue += IsBlue(frame.Pixel(x, y));
        if (blue * 5 >= frame.height) {
            extent.left = extent.left < 0 ? x : extent.left;
            extent.right = x;
        }
    }
    return extent;
}

class VideoTapFit : public ::testing::TestWithParam<FitCase> {
protected:
    // Where the blue lies once the clip has played a few pictures of the
    // element's size.
    BlueExtent Shown(bool fromThePage)
    {
        const FitCase& fitCase = GetParam();
        const std::string page = "<html><body style=\"margin:0;background:black\">"
                                 "<video src=\"small.webm\" autoplay muted loop style=\"position:absolute;left:0;top:0;"
                                 "width:" +
                                 std::to_string(fitCase.width) + "px;height:" + std::to_string(fitCase.height) + "px;" +
                                 fitCase.style + "\"></video></body></html>";
        const std::string script =
            std::string(kReportUnpainted) + (fromThePage ? "kestu.captureVideoFromPage = true;\n" : "");
        ClipSite site;
        FrameHost host;
        BlueExtent extent;
        if (!site.Serving() || !site.Link("small.webm", KESTU_TEST_SMALL_CLIP) ||
            !host.Open(site.PlayerParameters(page, script))) {
            ADD_FAILURE() << "the player opens";
            return extent;
        }
        const std::string config =
            "OnConfigChange " + std::to_string(fitCase.width) + " " + std::to_string(fitCase.height);
        if (!host.WaitForCall(config, kFramePatience)) {
            ADD_FAILURE() << "the video is chosen";
            return extent;
        }
        if (!fromThePage && !host.WaitForCall("OnPlayTime 55", kFramePatience)) {
            ADD_FAILURE() << "the page stops painting the video";
            return extent;
        }
        int seen = 0;
        host.WaitForFrame(
            [&](const HostFrame& frame) {
                if (frame.width != fitCase.width || frame.height != fitCase.height)
                    return false;
                extent = FindBlue(frame);
                return extent.Found() && ++seen >= 10;
            },
            kFramePatience);
        EXPECT_GE(seen, 10) << "pictures of the clip";
        return extent;
    }
};

TEST_P(VideoTapFit, TheFramesLieWhereThePageShowsThem)
{
    const BlueExtent page = Shown(true);
    const BlueExtent tapped = Shown(false);
    ASSERT_TRUE(page.Found() && tapped.Found()) << "page " << page << ", tapped " << tapped;
    constexpr int kTolerance = 3;
    EXPECT_LE(std::abs(page.left - tapped.left), kTolerance) << "page " << page << ", tapped " << tapped;
    EXPECT_LE(std::abs(page.top - tapped.top), kTolerance) << "page " << page << ", tapped " << tapped;
    EXPECT_LE(std::abs(page.right - tapped.right), kTolerance) << "page " << page << ", tapped " << tapped;
    EXPECT_LE(std::abs(page.bottom - tapped.bottom), kTolerance) << "page " << page << ", tapped " << tapped;
}

// 320 x 180 frames in boxes of other shapes (a chosen video is at least 300
// pixels wide).
INSTANTIATE_TEST_SUITE_P(ObjectFit, VideoTapFit,
                         ::testing::Values(FitCase{"", 400, 400}, FitCase{"object-fit:contain;object-position:left top", 400, 400},
                                           FitCase{"object-fit:cover;object-position:20% 0%", 400, 300},
                                           FitCase{"object-fit:fill", 400, 400},
                                           FitCase{"object-fit:none;object-position:10px 5px", 300, 300},
                                           FitCase{"object-fit:none;object-position:right 30px bottom 10px", 300, 300},
                                           FitCase{"object-fit:scale-down;object-position:left bottom", 400, 300},
                                           FitCase{"object-fit:scale-down", 300, 300}));

} // namespace
