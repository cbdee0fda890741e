// SPDX-License-Identifier: LGPL-2.1-or-later
// A VIDEO that plays a Media Source (a SourceBuffer the page feeds, as
// adaptive and live stream players do) takes its frames from the engine's
// media pipeline as a file does, through a change of quality mid-stream.

#include "ClipFrames.h"
#include "ClipSite.h"
#include "FrameHost.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// A live stream in a yellow page: the clips are appended one after another
// in sequence whenever less than four seconds lie ahead of the playing
// position, the last one again and again, and what was played long ago is
// removed. CLIPS is the list of clip names.
const char* kStreamPage = R"HTML(<html><body style="margin:0;background:rgb(255,255,0)">
<video id="film" autoplay muted style="position:absolute;left:0;top:0;width:640px;height:360px"></video>
<script>
var clips = CLIPS, next = 0, fetching = false;
var video = document.getElementById('film');
var source = new MediaSource();
video.src = URL.createObjectURL(source);
source.addEventListener('sourceopen', function () {
  var buffer = source.addSourceBuffer('video/webm; codecs="vp8"');
  buffer.mode = 'sequence';
  function feed() {
    if (buffer.updating || fetching)
      return;
    var ranges = buffer.buffered, now = video.currentTime;
    if (ranges.length && ranges.end(ranges.length - 1) - now > 4) {
      if (now > 12 && ranges.start(0) < now - 10)
        buffer.remove(0, now - 8);
      return;
    }
    fetching = true;
    fetch(clips[Math.min(next++, clips.length - 1)]).then(function (answer) {
      return answer.arrayBuffer();
    }).then(function (data) {
      fetching = false;
      buffer.appendBuffer(data);
    });
  }
  buffer.addEventListener('updateend', feed);
  setInterval(feed, 250);
  feed();
});
</script>
</body></html>)HTML";

std::string StreamPage(const std::string& clips)
{
    std::string page = kStreamPage;
    page.replace(page.find("CLIPS"), 5, clips);
    return page;
}

// Tells the host, as play time 55, once the page no longer paints the
// video, as 56 if it paints it again after that, and as 77 once the video's
// natural size is the smaller clip's.
const char* kReportTapAndSize =
    "kestu.preloader = '';\n"
    "kestu.onDocumentLoaded = function () {\n"
    "  var unpainted = false, repainted = false, smaller = false;\n"
    "  setInterval(function () {\n"
    "    var hidden = browser.execute(\"getComputedStyle(document.querySelector('video')).visibility\") == 'hidden';\n"
    "    if (!unpainted && hidden) { unpainted = true; kestu.notifyCurrentTime(55); }\n"
    "    if (unpainted && !hidden && !repainted) { repainted = true; kestu.notifyCurrentTime(56); }\n"
    "    var width = browser.execute(\"document.querySelector('video').videoWidth\");\n"
    "    if (!smaller && width == '320') { smaller = true; kestu.notifyCurrentTime(77); }\n"
    "  }, 100);\n"
    "};\n";

class MediaSourceTap : public ::testing::Test {
protected:
    bool Open(const std::string& clips)
    {
        return site.Serving() && site.Link("small.webm", KESTU_TEST_SMALL_CLIP) &&
               host.Open(site.PlayerParameters(StreamPage(clips), kReportTapAndSize));
    }

    ClipSite site;
    FrameHost host;
};

TEST_F(MediaSourceTap, TheStreamsFramesReachTheHostWhileThePageNoLongerPaintsIt)
{
    ASSERT_TRUE(Open("['moving.webm']"));
    ASSERT_TRUE(host.WaitForCall("OnConfigChange 640 360", kFramePatience)) << "the video is chosen";
    ASSERT_TRUE(host.WaitForCall("OnPlayTime 55", kFramePatience)) << "the page stops painting the video";
    const ClipWatch watch = WatchTheClip(host, 640, 360, HasPageYellow);
    EXPECT_GE(watch.pictures, kDistinctPictures) << "of " << watch.frames << " frames: the stream moves in the frames";
    EXPECT_EQ(watch.marked, 0) << "never the page's empty place";
    EXPECT_EQ(host.Listener().Count("OnPlayTime 56"), 0) << "the page did not paint the video again";
}

// Eight seconds of the 640 x 360 clip, then the 320 x 180 one: the frames
// go on from the pipeline at the new size, scaled to the element, and no
// frame shows the page where the video is.
TEST_F(MediaSourceTap, AChangeOfQualityKeepsTheTapAtTheNewSize)
{
    ASSERT_TRUE(Open("['moving.webm', 'moving.webm', 'small.webm']"));
    ASSERT_TRUE(host.WaitForCall("OnConfigChange 640 360", kFramePatience)) << "the video is chosen";
    ASSERT_TRUE(host.WaitForCall("OnPlayTime 55", kFramePatience)) << "the page stops painting the video";
    int withThePage = 0;
    std::set<uint64_t> smaller;
    host.WaitForFrame(
        [&](const HostFrame& frame) {
            if (frame.width != 640 || frame.height != 360)
                return false;
            withThePage += HasPageYellow(frame);
            if (ShowsTheBlueClip(frame, 0, 0, frame.width, frame.height))
                smaller.insert(AreaHash(frame, 0, 0, frame.width, frame.height));
            return smaller.size() >= kDistinctPictures;
        },
        kFramePatience);
    EXPECT_GE(smaller.size(), kDistinctPictures) << "the smaller clip moves in the frames";
    EXPECT_EQ(withThePage, 0) << "never the page's empty place";
    ASSERT_TRUE(host.WaitForCall("OnPlayTime 77", kFramePatience)) << "the video's natural size changed";
    EXPECT_EQ(host.Listener().Count("OnPlayTime 56"), 0) << "the page did not paint the video again";
}

} // namespace
