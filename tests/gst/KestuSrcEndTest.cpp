// SPDX-License-Identifier: LGPL-2.1-or-later
// kestusrc in playbin, as gst-play-1.0 plays a kestu+http:// address, on a
// page for which no control script exists: the player's own control of the
// page's video gives the stream a duration, and the video's end ends the
// stream, so the application moves on by itself.

#include "ClipSite.h"
#include "GstPipelineHarness.h"

namespace {

using namespace std::chrono_literals;

constexpr auto kPatience = 90s;

// The system tests' clip: 4 seconds, played once.
const char* kPage = R"HTML(<html><body style="margin:0;background:black">
<video src="moving.webm" autoplay muted style="position:absolute;left:0;top:0;width:640px;height:360px"></video>
</body></html>)HTML";

TEST(KestuSrcOnAScriptlessPage, PlaybinGetsTheVideosDurationAndEndsAtItsEnd)
{
    ASSERT_TRUE(gst_harness::LoadPlugin());
    ClipSite site;
    ASSERT_TRUE(site.Serving());
    const std::string uri = "kestu+" + site.Add("page.html", kPage);
    GstElement* playbin = gst_element_factory_make("playbin", "playbin");
    ASSERT_NE(playbin, nullptr);
    g_object_set(playbin, "uri", uri.c_str(), "video-sink", gst_element_factory_make("fakesink", "video"),
                 "audio-sink", gst_element_factory_make("fakesink", "audio"), nullptr);
    gst_harness::Pipeline pipeline(playbin);
    ASSERT_NE(pipeline.SetState(GST_STATE_PLAYING), GST_STATE_CHANGE_FAILURE) << pipeline.FirstError(0ms);

    ASSERT_NE(pipeline.WaitForStatus("duration", kPatience), nullptr) << pipeline.FirstError(0ms);
    gint64 duration = -1;
    EXPECT_TRUE(gst_element_query_duration(playbin, GST_FORMAT_TIME, &duration));
    EXPECT_EQ(duration, 4 * GST_SECOND);

    EXPECT_NE(pipeline.WaitFor(GST_MESSAGE_EOS, kPatience), nullptr)
        << "the stream ends by itself; " << pipeline.FirstError(0ms);
    EXPECT_EQ(pipeline.FirstError(0ms), "");
}

} // namespace
