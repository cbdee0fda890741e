// SPDX-License-Identifier: LGPL-2.1-or-later
// What the page paints over a tapped VIDEO reaches the host as the page
// itself shows it: translucent content is laid over the video's frames
// with its own alpha. Each case's page is played twice, once with the
// video captured from the page and once tapped, and the two pictures of
// the element agree within a few levels per channel. The clip is one still
// colour, so any of its frames will do.

#include "ClipFrames.h"
#include "ClipSite.h"
#include "FrameHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>

namespace {

struct OverlayCase {
    const char* name;
    const char* html;
};

std::ostream& operator<<(std::ostream& out, const OverlayCase& overlayCase)
{
    return out << overlayCase.name;
}

constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr int kTolerance = 3;

// The largest difference of any channel of any pixel, and where.
struct Difference {
    int most = 256;
    int x = -1;
    int y = -1;
    uint32_t page = 0;
    uint32_t tapped = 0;
};

std::ostream& operator<<(std::ostream& out, const Difference& difference)
{
    return out << difference.most << " at (" << difference.x << ", " << difference.y << "): page " << std::hex
               << difference.page << ", tapped " << difference.tapped << std::dec;
}

Difference Compare(const HostFrame& page, const HostFrame& tapped)
{
    Difference difference;
    difference.most = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const uint32_t one = page.Pixel(x, y), other = tapped.Pixel(x, y);
            for (int shift : {0, 8, 16}) {
                const int apart = std::abs(static_cast<int>((one >> shift) & 0xFF) - static_cast<int>((other >> shift) & 0xFF));
                if (apart > difference.most)
                    difference = {apart, x, y, one, other};
            }
        }
    return difference;
}

class VideoTapOverlay : public ::testing::TestWithParam<OverlayCase> {
protected:
    std::string Page() const
    {
        return std::string("<html><body style=\"margin:0;background:black\">"
                           "<video src=\"still.webm\" autoplay muted loop style=\"position:absolute;left:0;top:0;"
                           "width:640px;height:360px\"></video>") +
               GetParam().html + "</body></html>";
    }

    bool Play(ClipSite& site, FrameHost& host, bool fromThePage)
    {
        const std::string script =
            std::string(kReportUnpainted) + (fromThePage ? "kestu.captureVideoFromPage = true;\n" : "");
        if (!site.Serving() || !site.Link("still.webm", KESTU_TEST_STILL_CLIP) ||
            !host.Open(site.PlayerParameters(Page(), script)))
            return false;
        if (!host.WaitForCall("OnConfigChange 640 360", kFramePatience))
            return false;
        return fromThePage || host.WaitForCall("OnPlayTime 55", kFramePatience);
    }
};

TEST_P(VideoTapOverlay, ThePictureIsThePagesOwn)
{
    HostFrame page;
    {
        ClipSite site;
        FrameHost host;
        ASSERT_TRUE(Play(site, host, true)) << "the page's own picture of the video";
        // A few pictures in, the clip's colour has settled.
        int seen = 0;
        ASSERT_TRUE(host.WaitForFrame(
            [&](const HostFrame& frame) {
                if (frame.width != kWidth || frame.height != kHeight)
                    return false;
                page = frame;
                return ++seen >= 10;
            },
            kFramePatience));
    }
    ClipSite site;
    FrameHost host;
    ASSERT_TRUE(Play(site, host, false)) << "the tapped video";
    // Pictures the page painted before the video was tapped are let pass.
    Difference closest;
    int seen = 0;
    host.WaitForFrame(
        [&](const HostFrame& frame) {
            if (frame.width != kWidth || frame.height != kHeight || ++seen <= 10)
                return false;
            const Difference difference = Compare(page, frame);
            if (difference.most < closest.most)
                closest = difference;
            return difference.most <= kTolerance;
        },
        kFramePatience);
    EXPECT_LE(closest.most, kTolerance) << "the closest tapped picture: " << closest;
}

INSTANTIATE_TEST_SUITE_P(
    OverTheVideo, VideoTapOverlay,
    ::testing::Values(
        OverlayCase{"TranslucentBar",
                    "<div style=\"position:absolute;left:0;top:290px;width:640px;height:70px;"
                    "background:rgba(0,0,0,0.6)\"></div>"},
        OverlayCase{"Gradient",
                    "<div style=\"position:absolute;left:0;top:0;width:640px;height:160px;"
                    "background:linear-gradient(rgba(0,0,0,0.9),rgba(0,0,0,0))\"></div>"},
        OverlayCase{"OpacityAndShadow",
                    "<div style=\"position:absolute;left:120px;top:100px;width:200px;height:120px;"
                    "background:rgb(255,40,40);opacity:0.35;box-shadow:0 0 24px 8px rgba(255,255,0,0.7)\"></div>"},
        OverlayCase{"AntiAliasedText",
                    "<div style=\"position:absolute;left:40px;top:150px;font:bold 40px sans-serif;color:#fff;"
                    "text-shadow:2px 2px 3px rgba(0,0,0,0.8)\">Paused 12:34</div>"}),
    [](const ::testing::TestParamInfo<OverlayCase>& info) { return std::string(info.param.name); });

} // namespace
