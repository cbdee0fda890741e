// SPDX-License-Identifier: LGPL-2.1-or-later
// A page that takes its playing VIDEO out of the document and makes a new
// one in its place (the next episode, a change of source) keeps its
// picture: the host gets the new element's moving pictures, and between
// the two the last picture of the old one, never a black or empty one.
// The first clip is one still colour, the second the blue clip with its
// moving ball.

#include "ClipFrames.h"
#include "ClipSite.h"
#include "FrameHost.h"

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>

namespace {

struct ReplacementCase {
    const char* name;
    // When the page replaces its video ("ended", or a timer mid-playback).
    const char* when;
    // The script that makes the new video `v` and puts it in the old one's place.
    const char* replace;
};

std::ostream& operator<<(std::ostream& out, const ReplacementCase& replacement)
{
    return out << replacement.name;
}

std::string Page(const ReplacementCase& replacement)
{
    return std::string(R"HTML(<html><body style="margin:0;background:rgb(255,255,0)">
<div id="box" style="position:absolute;left:0;top:0;width:640px;height:360px">
<video id="first" src="still.webm" autoplay muted style="display:block;width:640px;height:360px"></video></div>
<script>
var first = document.getElementById('first');
function next() {
  var v = document.createElement('video');
  v.src = new URL('small.webm', document.baseURI).href;
  v.autoplay = true; v.loop = true; v.muted = true; v.setAttribute('muted', '');
  v.style.cssText = 'display:block;width:640px;height:360px;margin:0';
  )HTML") + replacement.replace + R"HTML(
}
)HTML" + replacement.when + R"HTML(
</script></body></html>)HTML";
}

bool ShowsTheStillClip(const HostFrame& frame)
{
    int still = 0, all = 0;
    for (int y = 4; y < 360; y += 8)
        for (int x = 4; x < 640; x += 8, ++all)
            still += Near(frame.Pixel(x, y), 0xFF2D7DBF, 16);
    return still * 10 > all * 9;
}

class VideoReplaced : public ::testing::TestWithParam<ReplacementCase> {};

TEST_P(VideoReplaced, TheNewVideoFollowsTheLastPictureOfTheOld)
{
    ClipSite site;
    FrameHost host;
    ASSERT_TRUE(site.Serving() && site.Link("still.webm", KESTU_TEST_STILL_CLIP) &&
                site.Link("small.webm", KESTU_TEST_SMALL_CLIP) &&
                host.Open(site.PlayerParameters(Page(GetParam()), kReportUnpainted)));
    ASSERT_TRUE(host.WaitForCall("OnConfigChange 640 360", kFramePatience)) << "the first video is chosen";
    ASSERT_TRUE(host.WaitForCall("OnPlayTime 55", kFramePatience)) << "the page stops painting the first video";
    int old = 0, other = 0;
    std::set<uint64_t> pictures;
    host.WaitForFrame(
        [&](const HostFrame& frame) {
            if (frame.width != 640 || frame.height != 360)
                return false;
            if (ShowsTheBlueClip(frame, 0, 0, 640, 360))
                pictures.insert(AreaHash(frame, 0, 0, 640, 360));
            else if (ShowsTheStillClip(frame))
                old += pictures.empty();
            else
                ++other;
            return pictures.size() >= kDistinctPictures;
        },
        kFramePatience);
    EXPECT_GT(old, 0) << "pictures of the first video";
    EXPECT_GE(pictures.size(), kDistinctPictures) << "moving pictures of the new video";
    EXPECT_EQ(other, 0) << "pictures of neither video (black, the page, the old one after the new one)";
}

INSTANTIATE_TEST_SUITE_P(
    ThePage, VideoReplaced,
    ::testing::Values(
        ReplacementCase{"OnEnded", "first.addEventListener('ended', next);", "first.replaceWith(v);"},
        ReplacementCase{"OnTimerInANewContainer",
                        "first.addEventListener('playing', function () { setTimeout(next, 2000); });",
                        "var box = document.createElement('div'); box.appendChild(v);"
                        " document.getElementById('box').replaceWith(box);"},
        ReplacementCase{"OnTimerInANewShadowRoot",
                        "first.addEventListener('playing', function () { setTimeout(next, 2000); });",
                        "var host = document.createElement('div');"
                        " host.attachShadow({mode: 'open'}).appendChild(v);"
                        " document.getElementById('box').replaceWith(host);"},
        ReplacementCase{"OnEndedInANewFrame", "first.addEventListener('ended', next);",
                        "var frame = document.createElement('iframe');"
                        " frame.style.cssText = 'display:block;border:0;width:640px;height:360px';"
                        " frame.srcdoc = '<body style=\"margin:0\">' + v.outerHTML + '</body>';"
                        " document.getElementById('box').replaceWith(frame);"}),
    [](const ::testing::TestParamInfo<ReplacementCase>& info) { return std::string(info.param.name); });

} // namespace
