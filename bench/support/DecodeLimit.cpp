// SPDX-License-Identifier: LGPL-2.1-or-later
#include "DecodeLimit.h"

#include <gst/gst.h>

#include <chrono>
#include <ctime>

namespace {

// CLOCK_PROCESS_CPUTIME_ID counts every thread of this process, so GStreamer's streaming and
// decoder threads are included.
double ProcessCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

// Handoff callback from fakesink: adds one to the long that DecodeCost::frames provides, once per
// buffer reaching the sink.
void CountFrame(GstElement*, GstBuffer*, GstPad*, gpointer frames)
{
    ++*static_cast<long*>(frames);
}

} // namespace

DecodeCost MeasureDecodeCost(const std::string& clip, int width, int height)
{
    DecodeCost cost;
    gst_init(nullptr, nullptr);
    // Escapes quotes and backslashes so the path can sit inside the double-quoted location
    // property of the description.
    gchar* location = g_strescape(clip.c_str(), nullptr);
    const std::string description = std::string("filesrc location=\"") + location +
                                    "\" ! matroskademux ! vp8dec ! videoscale ! videoconvert ! "
                                    "video/x-raw,format=BGRx,width=" + std::to_string(width) +
                                    ",height=" + std::to_string(height) +
                                    " ! fakesink name=sink sync=false signal-handoffs=true";
    g_free(location);
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
    if (!pipeline) {
        // The message is copied into the std::string before g_clear_error frees the GError.
        cost.error = error ? error->message : "the decoding pipeline cannot be made";
        g_clear_error(&error);
        return cost;
    }
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
    // The handler writes into cost.frames, which stays valid because the pipeline is stopped and
    // released before this function returns.
    g_signal_connect(sink, "handoff", G_CALLBACK(CountFrame), &cost.frames);
    gst_object_unref(sink);

    const double cpuBefore = ProcessCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    // Blocks up to 120 s for end of stream or an error; sync=false on the sink lets frames flow as
    // fast as decoding allows.
    GstMessage* message = gst_bus_timed_pop_filtered(bus, 120 * GST_SECOND,
                                                     static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    // CPU and wall time are read right after the bus returns, before teardown, so shutting the
    // pipeline down is not counted.
    const double cpu = ProcessCpuSeconds() - cpuBefore;
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!message)
        cost.error = "the clip was not decoded within 120 s";
    else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
        GError* failure = nullptr;
        gst_message_parse_error(message, &failure, nullptr);
        cost.error = failure ? failure->message : "decoding failed";
        g_clear_error(&failure);
    }
    if (message)
        gst_message_unref(message);
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    // With no frames the per-frame figures stay 0. Example: 600 frames, 1.5 s CPU, 2 s elapsed
    // give 2.5 ms per frame and 300 frames per second.
    if (cost.frames > 0) {
        cost.cpuMsPerFrame = 1000 * cpu / cost.frames;
        cost.framesPerSecond = cost.frames / elapsed;
    }
    return cost;
}
