// SPDX-License-Identifier: LGPL-2.1-or-later
// A GStreamer tracer that runs inside the engine's web process (loaded
// through GST_PLUGIN_PATH and GST_TRACERS=kestuvideotap, which the web
// process inherits) and copies every frame that reaches one of the engine's
// video sinks ("WebKitVideoSink") into a shared ring of its own
// (VideoTapRing.h), a file in the folder KESTU_VIDEOTAP_FOLDER names, after
// this process and the sink's number in it. Without that variable it taps
// nothing.
//
// The hook runs on the streaming threads of every pipeline in the process:
// a pad's decision (tap or not) is kept on the pad, which owns its ring;
// rings are made under a lock. A ring ends with its sink's pad (the hook
// holds the pad while it writes), and its reader then lets it go.
#include "VideoTapRing.h"

#include <gst/gst.h>
#include <gst/video/video.h>


#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

namespace {

constexpr const char* kSinkTypeName = "WebKitVideoSink";
constexpr const char* kFolderVariable = "KESTU_VIDEOTAP_FOLDER";

// Where this process's rings go and how many it made.
struct Taps {
    std::mutex lock;
    int made = 0;
    std::string base;
    // Names this process's rings. Not its id: each sandboxed web process
    // has a process-id namespace of its own, where ids repeat.
    long tag = 0;
    bool baseRead = false;
};

Taps& AllTaps()
{
    static Taps* taps = new Taps(); // deliberately never destroyed: streaming threads may outlive exit handlers
    return *taps;
}

GQuark DecisionQuark()
{
    static const GQuark quark = g_quark_from_static_string("kestu-videotap-ring");
    return quark;
}

// A distinct address meaning "this pad is not tapped".
char notTapped;

void EndRing(gpointer decided)
{
    if (decided != &notTapped)
        delete static_cast<videotap::RingWriter*>(decided);
}

// The ring for frames pushed into `peer`, made on the first frame; nullptr
// when `peer` is not a sink pad of the engine's video sink or no ring can be
// made.
videotap::RingWriter* RingFor(GstPad* peer)
{
    gpointer decided = g_object_get_qdata(G_OBJECT(peer), DecisionQuark());
    if (decided)
        return decided == &notTapped ? nullptr : static_cast<videotap::RingWriter*>(decided);

    GstObject* parent = gst_object_get_parent(GST_OBJECT(peer));
    const bool isVideoSink = parent && std::strcmp(G_OBJECT_TYPE_NAME(parent), kSinkTypeName) == 0;
    if (parent)
        gst_object_unref(parent);
    Taps& taps = AllTaps();
    std::lock_guard<std::mutex> hold(taps.lock);
    if (!taps.baseRead) {
        const char* base = g_getenv(kFolderVariable);
        taps.base = base ? base : "";
        taps.tag = static_cast<long>(g_random_int());
        taps.baseRead = true;
    }
    videotap::RingWriter* ring = nullptr;
    if (isVideoSink && !taps.base.empty()) {
        auto made = std::make_unique<videotap::RingWriter>();
        std::string error;
        const std::string name = videotap::RingName(taps.base, taps.tag, taps.made++);
        if (made->Create(name, &error))
            ring = made.release();
        else
            std::fprintf(stderr, "videotap: no frame ring: %s\n", error.c_str());
    }
    g_object_set_qdata_full(G_OBJECT(peer), DecisionQuark(), ring ? static_cast<gpointer>(ring) : &notTapped, EndRing);
    return ring;
}

// The layout the pad's caps give frames; false unless it is one packed
// plane of four bytes a pixel (the engine's sink takes BGRx or BGRA).
bool FrameLayout(GstPad* peer, GstVideoInfo* info)
{
    GstCaps* caps = gst_pad_get_current_caps(peer);
    if (!caps)
        return false;
    const bool known = gst_video_info_from_caps(info, caps) && GST_VIDEO_INFO_N_PLANES(info) == 1 &&
                       GST_VIDEO_FORMAT_INFO_PSTRIDE(info->finfo, 0) == 4 && GST_VIDEO_INFO_WIDTH(info) > 0 &&
                       GST_VIDEO_INFO_HEIGHT(info) > 0;
    gst_caps_unref(caps);
    return known;
}

// What the pipeline holding `element` plays and its name. The address is
// playbin's "current-uri", else its "uri": the page's address for a file
// ("webkit+" before http ones), "mediasource" and the element's "blob:"
// address for Media Source. The engine names the pipeline after its element
// ("<id>-<n>", "MSE-<id>-<n>").
struct Pipeline {
    std::string address;
    std::string name;
};

Pipeline PipelineOf(GstObject* element)
{
    GstObject* top = GST_OBJECT(gst_object_ref(element));
    while (GstObject* parent = gst_object_get_parent(top)) {
        gst_object_unref(top);
        top = parent;
    }
    Pipeline pipeline;
    for (const char* property : {"current-uri", "uri"}) {
        if (!g_object_class_find_property(G_OBJECT_GET_CLASS(top), property))
            continue;
        gchar* value = nullptr;
        g_object_get(top, property, &value, nullptr);
        if (value)
            pipeline.address = value;
        g_free(value);
        if (!pipeline.address.empty())
            break;
    }
    gchar* name = gst_object_get_name(top);
    if (name)
        pipeline.name = name;
    g_free(name);
    gst_object_unref(top);
    return pipeline;
}

void PadPushPre(GObject*, GstClockTime, GstPad* pad, GstBuffer* buffer)
{
    GstPad* peer = gst_pad_get_peer(pad);
    if (!peer)
        return;
    videotap::RingWriter* ring = RingFor(peer);
    GstVideoInfo info;
    if (ring && FrameLayout(peer, &info)) {
        const uint32_t width = static_cast<uint32_t>(GST_VIDEO_INFO_WIDTH(&info));
        const uint32_t height = static_cast<uint32_t>(GST_VIDEO_INFO_HEIGHT(&info));
        const Pipeline pipeline = PipelineOf(GST_OBJECT(peer));
        ring->SetSource(pipeline.address, pipeline.name, width, height);
        // The frame as the buffer lays it out: a video meta's stride and
        // offset when it has one, else those the caps imply; a buffer too
        // small for them is not mapped.
        GstVideoFrame frame;
        if (gst_video_frame_map(&frame, &info, buffer, GST_MAP_READ)) {
            const auto* pixels = static_cast<const uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0));
            const int stride = GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0);
            if (stride >= static_cast<int>(width) * 4)
                ring->Write(pixels, width, height, static_cast<uint32_t>(stride), width * 4,
                            videotap::FormatCode(GST_VIDEO_INFO_NAME(&info)), GST_BUFFER_PTS(buffer));
            gst_video_frame_unmap(&frame);
        }
    }
    gst_object_unref(peer);
}

} // namespace

G_BEGIN_DECLS
#define KESTU_TYPE_VIDEO_TAP (kestu_video_tap_get_type())
G_DECLARE_FINAL_TYPE(KestuVideoTap, kestu_video_tap, KESTU, VIDEO_TAP, GstTracer)
G_END_DECLS

struct _KestuVideoTap {
    GstTracer parent;
};

G_DEFINE_TYPE(KestuVideoTap, kestu_video_tap, GST_TYPE_TRACER)

static void kestu_video_tap_class_init(KestuVideoTapClass*) {}

static void kestu_video_tap_init(KestuVideoTap* self)
{
    gst_tracing_register_hook(GST_TRACER(self), "pad-push-pre", G_CALLBACK(PadPushPre));
}

static gboolean PluginInit(GstPlugin* plugin)
{
    return gst_tracer_register(plugin, "kestuvideotap", KESTU_TYPE_VIDEO_TAP);
}

#define PACKAGE "kestu"
GST_PLUGIN_DEFINE(GST_VERSION_MAJOR, GST_VERSION_MINOR, kestuvideotap, "Copies the engine's decoded video frames into shared memory",
                  PluginInit, "0.1", "unknown", "kestu", "https://localhost/")
