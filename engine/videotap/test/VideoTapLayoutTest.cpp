// SPDX-License-Identifier: LGPL-2.1-or-later
// The tracer reads a frame as its buffer lays it out: rows a stride apart
// and the picture at an offset, as a video meta says, not width x 4 bytes
// from the start. The engine's video sink cannot be made outside the
// engine, so a stand-in sink of the engine sink's type name (the tracer
// taps sinks by that name) takes buffers an appsrc pushes, each laid out
// as a table case says; the ring must hold the packed picture.
#include "VideoTapRing.h"

#include <gst/app/gstappsrc.h>
#include <gst/base/gstbasesink.h>
#include <gst/gst.h>
#include <gst/video/video.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

// The stand-in: a sink that takes BGRx and drops it, under the engine
// sink's type name.
G_BEGIN_DECLS
#define STANDIN_TYPE_VIDEO_SINK (webkit_video_sink_get_type())
G_DECLARE_FINAL_TYPE(WebKitVideoSink, webkit_video_sink, STANDIN, VIDEO_SINK, GstBaseSink)
G_END_DECLS

struct _WebKitVideoSink {
    GstBaseSink parent;
};

G_DEFINE_TYPE(WebKitVideoSink, webkit_video_sink, GST_TYPE_BASE_SINK)

static GstFlowReturn RenderNothing(GstBaseSink*, GstBuffer*)
{
    return GST_FLOW_OK;
}

static void webkit_video_sink_class_init(WebKitVideoSinkClass* klass)
{
    static GstStaticPadTemplate sink =
        GST_STATIC_PAD_TEMPLATE("sink", GST_PAD_SINK, GST_PAD_ALWAYS, GST_STATIC_CAPS("video/x-raw, format=(string)BGRx"));
    gst_element_class_add_static_pad_template(GST_ELEMENT_CLASS(klass), &sink);
    gst_element_class_set_static_metadata(GST_ELEMENT_CLASS(klass), "stand-in video sink", "Sink/Video",
                                          "Drops frames", "kestu");
    GST_BASE_SINK_CLASS(klass)->render = RenderNothing;
}

static void webkit_video_sink_init(WebKitVideoSink* sink)
{
    gst_base_sink_set_sync(GST_BASE_SINK(sink), FALSE);
}

namespace {

struct Layout {
    const char* name;
    int width;
    int height;
    int stride;
    size_t offset;
};

std::ostream& operator<<(std::ostream& out, const Layout& layout)
{
    return out << layout.name;
}

// A byte of the picture that tells its row and column apart.
uint8_t PixelByte(int x, int y, int channel)
{
    return static_cast<uint8_t>((x * 7 + y * 13 + channel * 61) & 0xFF);
}

// A buffer of the layout, its padding a value no picture byte is
// likely to match in a row, with a video meta that says where the rows lie.
GstBuffer* LaidOutBuffer(const Layout& layout)
{
    const size_t size = layout.offset + static_cast<size_t>(layout.stride) * layout.height;
    GstBuffer* buffer = gst_buffer_new_allocate(nullptr, size, nullptr);
    GstMapInfo map;
    gst_buffer_map(buffer, &map, GST_MAP_WRITE);
    std::memset(map.data, 0xEE, size);
    for (int y = 0; y < layout.height; ++y)
        for (int x = 0; x < layout.width; ++x)
            for (int channel = 0; channel < 4; ++channel)
                map.data[layout.offset + static_cast<size_t>(y) * layout.stride + x * 4 + channel] = PixelByte(x, y, channel);
    gst_buffer_unmap(buffer, &map);
    gsize offsets[GST_VIDEO_MAX_PLANES] = {layout.offset};
    gint strides[GST_VIDEO_MAX_PLANES] = {layout.stride};
    gst_buffer_add_video_meta_full(buffer, GST_VIDEO_FRAME_FLAG_NONE, GST_VIDEO_FORMAT_BGRx, layout.width, layout.height,
                                   1, offsets, strides);
    GST_BUFFER_PTS(buffer) = 0;
    return buffer;
}

class VideoTapLayout : public ::testing::TestWithParam<Layout> {
protected:
    static void SetUpTestSuite()
    {
        char made[] = "/tmp/kestu-tap-layout-XXXXXX";
        folder = mkdtemp(made) ? made : "";
        g_setenv("GST_PLUGIN_PATH", KESTU_VIDEOTAP_PLUGIN_DIR, TRUE);
        g_setenv("GST_TRACERS", "kestuvideotap", TRUE);
        g_setenv("KESTU_VIDEOTAP_FOLDER", folder.c_str(), TRUE);
        gst_init(nullptr, nullptr);
        gst_element_register(nullptr, "standinvideosink", GST_RANK_NONE, STANDIN_TYPE_VIDEO_SINK);
    }
    static void TearDownTestSuite()
    {
        for (const std::string& name : videotap::ExistingRings(folder))
            videotap::RemoveRing(name);
        rmdir(folder.c_str());
    }

    static std::string folder;
};

std::string VideoTapLayout::folder;

TEST_P(VideoTapLayout, TheRingHoldsThePackedPicture)
{
    const Layout& layout = GetParam();
    const std::vector<std::string> before = videotap::ExistingRings(folder);
    GstElement* pipeline = gst_parse_launch("appsrc name=source format=time ! standinvideosink", nullptr);
    ASSERT_NE(pipeline, nullptr);
    GstElement* source = gst_bin_get_by_name(GST_BIN(pipeline), "source");
    GstCaps* caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRx", "width", G_TYPE_INT, layout.width,
                                        "height", G_TYPE_INT, layout.height, "framerate", GST_TYPE_FRACTION, 30, 1, nullptr);
    gst_app_src_set_caps(GST_APP_SRC(source), caps);
    gst_caps_unref(caps);
    ASSERT_NE(gst_element_set_state(pipeline, GST_STATE_PLAYING), GST_STATE_CHANGE_FAILURE);
    ASSERT_EQ(gst_app_src_push_buffer(GST_APP_SRC(source), LaidOutBuffer(layout)), GST_FLOW_OK);
    gst_app_src_end_of_stream(GST_APP_SRC(source));
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* end = gst_bus_timed_pop_filtered(bus, 60 * GST_SECOND,
                                                 static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    ASSERT_NE(end, nullptr) << "the pipeline ends";
    EXPECT_EQ(GST_MESSAGE_TYPE(end), GST_MESSAGE_EOS);
    gst_message_unref(end);
    gst_object_unref(bus);

    std::string ring;
    for (const std::string& name : videotap::ExistingRings(folder))
        if (std::find(before.begin(), before.end(), name) == before.end())
            ring = name;
    ASSERT_FALSE(ring.empty()) << "the tracer made a ring for the stand-in sink";
    videotap::RingReader reader;
    std::string error;
    ASSERT_TRUE(reader.Open(ring, &error)) << error;
    videotap::Frame frame;
    ASSERT_TRUE(reader.ReadNewest(&frame)) << "the frame is in the ring";
    ASSERT_EQ(frame.width, static_cast<uint32_t>(layout.width));
    ASSERT_EQ(frame.height, static_cast<uint32_t>(layout.height));
    int wrong = 0;
    for (int y = 0; y < layout.height; ++y)
        for (int x = 0; x < layout.width; ++x)
            for (int channel = 0; channel < 4; ++channel)
                wrong += frame.pixels[static_cast<size_t>(y) * frame.stride + x * 4 + channel] != PixelByte(x, y, channel);
    EXPECT_EQ(wrong, 0) << "bytes of the picture out of place";
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(source);
    gst_object_unref(pipeline);
}

INSTANTIATE_TEST_SUITE_P(Buffers, VideoTapLayout,
                         ::testing::Values(Layout{"Packed", 64, 16, 64 * 4, 0}, Layout{"PaddedRows", 64, 16, 64 * 4 + 96, 0},
                                           Layout{"AtAnOffset", 60, 10, 256, 1024},
                                           Layout{"OddWidthAlignedRows", 33, 7, 192, 64}),
                         [](const ::testing::TestParamInfo<Layout>& info) { return std::string(info.param.name); });

} // namespace
