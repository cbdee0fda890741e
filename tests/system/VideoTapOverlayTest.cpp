// SPDX-License-Identifier: LGPL-2.1-or-later
// What the page paints of a tapped VIDEO's box and over it reaches the host
// as the page itself shows it: translucent content is laid over the
// video's frames with its own alpha, and the element's background, border,
// padding and rounded corners (or the page behind it) are where the frame
// does not reach, and subtitles are as the page styles and places them.
// Each case's page is played twice, once with the video captured from the
// page and once tapped, and the two pictures of the element agree within a
// few levels per channel. The clip is one still colour, so any of its
// frames will do.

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
    // What the page paints over the video.
    const char* html;
    // The video's own style, and the size of its box.
    const char* videoStyle = "";
    int width = 640;
    int height = 360;
    const char* pageBackground = "black";
    // The engine's own picture of a rounded corner has a faint second edge
    // a few pixels outside the first: pixels within two of an edge of the
    // page's picture are left out.
    bool leaveOutEdges = false;
    // A subtitle track's WebVTT text, shown; none when empty.
    const char* cues = "";
};

std::ostream& operator<<(std::ostream& out, const OverlayCase& overlayCase)
{
    return out << overlayCase.name;
}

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

int Apart(uint32_t one, uint32_t other)
{
    int most = 0;
    for (int shift : {0, 8, 16})
        most = std::max(most, std::abs(static_cast<int>((one >> shift) & 0xFF) - static_cast<int>((other >> shift) & 0xFF)));
    return most;
}

bool NearAnEdge(const HostFrame& page, int x, int y)
{
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            if (Apart(page.Pixel(x, y), page.Pixel(std::clamp(x + dx, 0, page.width - 1), std::clamp(y + dy, 0, page.height - 1))) > 16)
                return true;
    return false;
}

Difference Compare(const HostFrame& page, const HostFrame& tapped, bool leaveOutEdges)
{
    Difference difference;
    difference.most = 0;
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x) {
            const uint32_t one = page.Pixel(x, y), other = tapped.Pixel(x, y);
            if (Apart(one, other) > kTolerance && leaveOutEdges && NearAnEdge(page, x, y))
                continue;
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
        const OverlayCase& overlay = GetParam();
        return std::string("<html><body style=\"margin:0;background:") + overlay.pageBackground +
               "\"><video src=\"still.webm\" autoplay muted loop style=\"position:absolute;left:0;top:0;"
               "box-sizing:border-box;width:" +
               std::to_string(overlay.width) + "px;height:" + std::to_string(overlay.height) + "px;" +
               overlay.videoStyle + "\">" + (*overlay.cues ? "<track kind=\"subtitles\" src=\"cues.vtt\">" : "") +
               "</video>" + overlay.html +
               (*overlay.cues ? "<script>document.querySelector('video').textTracks[0].mode = 'showing';</script>" : "") +
               "</body></html>";
    }

    bool Play(ClipSite& site, FrameHost& host, bool fromThePage)
    {
        const std::string script =
            std::string(kReportUnpainted) + (fromThePage ? "kestu.captureVideoFromPage = true;\n" : "");
        site.Add("cues.vtt", GetParam().cues);
        if (!site.Serving() || !site.Link("still.webm", KESTU_TEST_STILL_CLIP) ||
            !host.Open(site.PlayerParameters(Page(), script)))
            return false;
        if (!host.WaitForCall("OnConfigChange " + std::to_string(GetParam().width) + " " +
                                  std::to_string(GetParam().height),
                              kFramePatience))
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
                if (frame.width != GetParam().width || frame.height != GetParam().height)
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
            if (frame.width != GetParam().width || frame.height != GetParam().height || ++seen <= 10)
                return false;
            const Difference difference = Compare(page, frame, GetParam().leaveOutEdges);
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
                    "text-shadow:2px 2px 3px rgba(0,0,0,0.8)\">Paused 12:34</div>"},
        OverlayCase{"BackgroundInTheLetterbox", "", "background:rgb(200,40,90)", 640, 480},
        OverlayCase{"ThePageBehindInThePillarbox", "", "object-position:left", 800, 360,
                    "linear-gradient(90deg,rgb(255,255,0),rgb(0,120,255))"},
        OverlayCase{"PaddingAndBorder", "",
                    "padding:20px 40px;border:8px solid rgb(20,200,20);background:rgb(90,90,90)", 640, 360},
        OverlayCase{"RoundedCorners", "", "border-radius:60px 30px", 640, 360, "rgb(255,255,0)", true},
        OverlayCase{"RoundedBorderOverAScrim",
                    "<div style=\"position:absolute;left:0;top:250px;width:652px;height:122px;"
                    "background:linear-gradient(rgba(0,0,0,0),rgba(0,0,0,0.7))\"></div>",
                    "border:6px solid rgba(255,255,255,0.5);border-radius:24px;background:rgb(0,0,60)", 652, 372,
                    "rgb(255,255,0)", true},
        OverlayCase{"DefaultCue", "", "", 640, 360, "black", false,
                    "WEBVTT\n\n00:00.000 --> 00:59.000\nSubtitles of the film\n"},
        OverlayCase{"CueStyledByThePage",
                    "<style>video::cue{color:rgb(255,255,0);background:rgba(0,0,90,0.6);font-size:28px;"
                    "font-family:serif;text-shadow:2px 2px 2px rgb(0,0,0)}</style>",
                    "", 640, 360, "black", false, "WEBVTT\n\n00:00.000 --> 00:59.000\nStyled subtitles\n"},
        OverlayCase{"CueSettings", "", "", 640, 360, "black", false,
                    "WEBVTT\n\n00:00.000 --> 00:59.000 line:0 position:20% size:40% align:start\nAt the top\n\n"
                    "00:00.000 --> 00:59.000 line:60% align:end\nLower, to the end\n\n"
                    "00:00.000 --> 00:59.000 line:-3\nThird line from the bottom\n"},
        OverlayCase{"CueMarkupAndSeveralCues", "<style>video::cue(.red){color:rgb(255,60,60)}</style>", "", 640, 360,
                    "black", false,
                    "WEBVTT\n\n00:00.000 --> 00:59.000\n<b>Bold</b> <i>italic</i> <u>under</u> <c.red>red</c>\n\n"
                    "00:00.000 --> 00:59.000\nA second cue\n"}),
    [](const ::testing::TestParamInfo<OverlayCase>& info) { return std::string(info.param.name); });

} // namespace
