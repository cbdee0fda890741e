// SPDX-License-Identifier: LGPL-2.1-or-later
// kestusrc with the real player, its engine and a local site playing the
// system tests' clip (a moving ball on black), under a display.

#include "ClipSite.h"
#include "GstPipelineHarness.h"

#include <atomic>
#include <set>

namespace {

using namespace std::chrono_literals;
using gst_harness::Clock;
using gst_harness::Pipeline;

// Runs kestusrc with the real player and a local clip site. One pipeline feeds an appsink and
// checks that distinct pictures arrive at the video element's size, and then at its halved size
// once the site serves "shrink". Another pipeline plays a kestu+ address through playbin and
// counts the frames that reach a fakesink. The fixture serves the page and a control script that
// reports size changes to the player. Each wait on the player allows this patience.
constexpr auto kPatience = 90s;

// The video is 640 x 360 until the site serves "shrink"; then the page
// makes it 320 x 180.
const char* kPage = R"HTML(<html><body style="margin:0;background:black">
<video src="moving.webm" autoplay muted loop
  style="position:absolute;left:0;top:0;width:640px;height:360px"></video>
<script>
var shrunk = false;
setInterval(function () {
  if (shrunk) return;
  fetch('shrink').then(function (answer) {
    if (!answer.ok || shrunk) return;
    shrunk = true;
    var video = document.querySelector('video');
    video.style.width = '320px';
    video.style.height = '180px';
  });
}, 250);
</script></body></html>)HTML";

// As a site's control script does, it tells the player when the video's
// size changed.
const char* kControlScript = R"JS(kestu.preloader = '';
kestu.onDocumentLoaded = function () {
  var shown = '';
  setInterval(function () {
    var size = browser.execute("var v = document.querySelector('video'); v ? v.offsetWidth + ' ' + v.offsetHeight : ''");
    if (shown && size && size != shown) {
      var sides = size.split(' ');
      kestu.notifyConfigChange(parseInt(sides[0], 10), parseInt(sides[1], 10));
    }
    if (size) shown = size;
  }, 100);
};
)JS";

// A fingerprint used only to tell pictures apart in a set: it mixes every seventh byte of the
// mapped buffer, and gives 0 when the buffer cannot be mapped.
uint64_t PictureHash(GstSample* sample)
{
    GstMapInfo map;
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    if (!gst_buffer_map(buffer, &map, GST_MAP_READ))
        return 0;
    uint64_t hash = 1469598103934665603ull;
    // Stepping by 7 reads 131658 of the 921600 bytes of a 640 x 360 x 4 picture.
    for (gsize i = 0; i < map.size; i += 7) {
        hash ^= map.data[i];
        hash *= 1099511628211ull;
    }
    gst_buffer_unmap(buffer, &map);
    return hash;
}

// Pulls pictures until count distinct ones of the size came; the distinct
// pictures seen.
size_t WatchPictures(GstAppSink* sink, int width, int height, size_t count, std::chrono::seconds patience)
{
    std::set<uint64_t> seen;
    const auto deadline = Clock::now() + patience;
    // Stops on reaching count, at the deadline, or at end of stream. The one-second pull timeout
    // makes sure the deadline is checked again even when no picture comes.
    while (seen.size() < count && Clock::now() < deadline) {
        GstSample* sample = gst_app_sink_try_pull_sample(sink, GST_SECOND);
        if (!sample) {
            if (gst_app_sink_is_eos(sink))
                break;
            continue;
        }
        int w = 0, h = 0;
        // A picture counts only when its caps match and its buffer holds width x height x 4 bytes
        // (230400 for 320 x 180). Pictures of the old size still queued after a resize are
        // therefore ignored.
        if (gst_harness::SampleSize(sample, &w, &h) && w == width && h == height &&
            gst_buffer_get_size(gst_sample_get_buffer(sample)) == static_cast<gsize>(width) * height * 4)
            seen.insert(PictureHash(sample));
        gst_sample_unref(sample);
    }
    return seen.size();
}

// Each test gets a fresh ClipSite serving the page and the control script. SetUp stops the test
// when the plugin cannot load or the site is not serving.
class KestuSrcWithPlayer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(gst_harness::LoadPlugin());
        ASSERT_TRUE(site.Serving());
        page = site.Add("page.html", kPage);
        site.Add("control.js", kControlScript);
    }

    ClipSite site;
    std::string page;
};

TEST_F(KestuSrcWithPlayer, AppsinkGetsTheMovingClipAtTheElementsSizeAndFollowsItsResize)
{
    // max-buffers=2 with drop=true keeps only the newest pictures, so the counts follow what is
    // shown now and not a backlog.
    Pipeline pipeline("kestusrc name=src location=" + page + " control-script=" + site.FileUrl("control.js") +
                      " ! appsink name=sink sync=false max-buffers=2 drop=true");
    ASSERT_TRUE(pipeline.Made());
    ASSERT_NE(pipeline.SetState(GST_STATE_PLAYING), GST_STATE_CHANGE_FAILURE) << pipeline.FirstError(0ms);
    GstAppSink* sink = GST_APP_SINK(pipeline.Element("sink"));

    EXPECT_GE(WatchPictures(sink, 640, 360, 10, kPatience), 10u)
        << "the clip moves in pictures of the element's size; " << pipeline.FirstError(0ms);
    // Once "shrink" is served, the page's polling fetch succeeds and the page halves the video.
    // The control script then tells the player the new size.
    site.Add("shrink", "now");
    EXPECT_GE(WatchPictures(sink, 320, 180, 5, kPatience), 5u)
        << "the caps follow the element's new size and the clip moves in them; " << pipeline.FirstError(0ms);
    EXPECT_EQ(pipeline.FirstError(0ms), "");
}

// Runs on the streaming thread for each buffer the video fakesink receives, which is why the
// counter is atomic.
void CountHandoff(GstElement*, GstBuffer*, GstPad*, gpointer counter)
{
    ++*static_cast<std::atomic<int>*>(counter);
}

// Playbin makes the source from the URI itself, so the control script can be set only in
// source-setup.
void SetUpSource(GstElement*, GstElement* source, gpointer controlScript)
{
    g_object_set(source, "control-script", static_cast<const std::string*>(controlScript)->c_str(), nullptr);
}

TEST_F(KestuSrcWithPlayer, PlaybinPlaysAKestuAddressIntoFakeSinks)
{
    GstElement* playbin = gst_element_factory_make("playbin", "playbin");
    ASSERT_NE(playbin, nullptr);
    GstElement* videoSink = gst_element_factory_make("fakesink", "video");
    GstElement* audioSink = gst_element_factory_make("fakesink", "audio");
    std::atomic<int> frames{0};
    // With sync=false, frames are counted as they arrive instead of waiting on the clock.
    g_object_set(videoSink, "signal-handoffs", TRUE, "sync", FALSE, nullptr);
    g_signal_connect(videoSink, "handoff", G_CALLBACK(CountHandoff), &frames);
    const std::string uri = "kestu+" + page;
    const std::string controlScript = site.FileUrl("control.js");
    g_object_set(playbin, "uri", uri.c_str(), "video-sink", videoSink, "audio-sink", audioSink, nullptr);
    // controlScript is declared before the pipeline, so it outlives every call of this handler.
    g_signal_connect(playbin, "source-setup", G_CALLBACK(SetUpSource), const_cast<std::string*>(&controlScript));
    Pipeline pipeline(playbin);

    ASSERT_NE(pipeline.SetState(GST_STATE_PLAYING), GST_STATE_CHANGE_FAILURE) << pipeline.FirstError(0ms);
    // Only playbin's own change to PLAYING counts; its children post their own state changes on
    // the same bus.
    EXPECT_NE(pipeline.WaitFor(
                  GST_MESSAGE_STATE_CHANGED,
                  [&](GstMessage* message) {
                      GstState now;
                      gst_message_parse_state_changed(message, nullptr, &now, nullptr);
                      return GST_MESSAGE_SRC(message) == GST_OBJECT(playbin) && now == GST_STATE_PLAYING;
                  },
                  kPatience),
              nullptr)
        << "playbin reaches PLAYING; " << pipeline.FirstError(0ms);
    // Frames are counted from the handoff signal, because fakesink keeps no pictures.
    EXPECT_TRUE(gst_harness::WaitUntil([&] { return frames >= 10; }, kPatience))
        << frames << " frames; " << pipeline.FirstError(0ms);
    EXPECT_EQ(pipeline.FirstError(0ms), "");
}

} // namespace
