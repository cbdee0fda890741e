// SPDX-License-Identifier: LGPL-2.1-or-later
#include "SourcePictures.h"

#include "KestuSrcDebug.h"

#include "flashclient.h"

#include <cstring>

#define GST_CAT_DEFAULT kestu_src_debug

// Running time is the clock's time less the element's base time, clamped to 0 when the clock is
// behind the base. The reference that gst_element_get_clock gives is dropped here.
GstClockTime RunningTimeNow(GstElement* element)
{
    GstClock* clock = gst_element_get_clock(element);
    if (!clock)
        return GST_CLOCK_TIME_NONE;
    const GstClockTime now = gst_clock_get_time(clock);
    gst_object_unref(clock);
    const GstClockTime base = gst_element_get_base_time(element);
    return now > base ? now - base : 0;
}

namespace {

void CopyRows(const uint8_t* from, int fromStride, uint8_t* to, int toStride, int rowBytes, int rows)
{
    // One copy suffices when neither side has row padding. Otherwise each row copies rowBytes and
    // skips the padding, so both strides must be at least rowBytes.
    if (fromStride == toStride && fromStride == rowBytes) {
        std::memcpy(to, from, static_cast<size_t>(rowBytes) * rows);
        return;
    }
    for (int row = 0; row < rows; ++row)
        std::memcpy(to + static_cast<size_t>(row) * toStride, from + static_cast<size_t>(row) * fromStride,
                    static_cast<size_t>(rowBytes));
}

// When the player told a new play time, the next buffer goes with a
// segment whose stream time is that play time at the buffer's arrival;
// running time stays the buffer's timestamp. A pipeline's position (which
// its sinks answer from the segment) is then the page's play time.
void TellPlayTime(GstKestuSrc* self, GstClockTime arrival)
{
    SourceState& s = *self->state;
    const int playTime = s.session.Events().PlayTime();
    // Skips when the player has told no time (-1), when the last segment already carries this
    // time, or when there is no arrival time. That last case happens when there is no clock. As a
    // result each new play time gives one segment.
    if (playTime < 0 || playTime == s.segmentPlayTime || !GST_CLOCK_TIME_IS_VALID(arrival))
        return;
    GstSegment segment;
    gst_segment_init(&segment, GST_FORMAT_TIME);
    segment.start = arrival;
    segment.base = arrival;
    // With play time 12 and arrival at 3 s, start and base are 3 s and time is 12 s. The buffer
    // stamped 3 s then has running time 3 s and stream time 12 s.
    segment.time = static_cast<GstClockTime>(playTime) * GST_SECOND;
    segment.position = arrival;
    // segmentPlayTime changes only when the segment was accepted, so a refused segment is tried
    // again with the next buffer.
    if (gst_base_src_new_segment(GST_BASE_SRC(self), &segment))
        s.segmentPlayTime = playTime;
}

} // namespace

GstFlowReturn TakePicture(GstKestuSrc* self, GstClockTime arrival, GstBuffer** out)
{
    SourceState& s = *self->state;
    GstBaseSrc* base = GST_BASE_SRC(self);
    // The size may change between the look and the lock: then look again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int width = FlashGetWidth(s.session.Client());
        const int height = FlashGetHeight(s.session.Client());
        // A missing or implausible size yields no buffer and GST_FLOW_CUSTOM_SUCCESS for the
        // caller to handle.
        if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
            return GST_FLOW_CUSTOM_SUCCESS;
        GstVideoInfo video = CurrentVideo(s);
        // On a size change the new layout is stored under the lock, so caps built from it by any
        // thread carry the new size. Negotiation runs after the lock is released. The layout is
        // then read again.
        if (width != GST_VIDEO_INFO_WIDTH(&video) || height != GST_VIDEO_INFO_HEIGHT(&video)) {
            {
                std::lock_guard<std::mutex> hold(s.settingsLock);
                SetVideoSize(&s.video, width, height);
            }
            GST_INFO_OBJECT(self, "the picture is now %d x %d", width, height);
            if (!gst_base_src_negotiate(base))
                return GST_FLOW_NOT_NEGOTIATED;
            video = CurrentVideo(s);
        }
        GstBuffer* buffer = nullptr;
        // The buffer comes from the base class's alloc with the layout's full size.
        const GstFlowReturn allocated =
            GST_BASE_SRC_GET_CLASS(base)->alloc(base, 0, static_cast<guint>(GST_VIDEO_INFO_SIZE(&video)), &buffer);
        if (allocated != GST_FLOW_OK)
            return allocated;
        GstVideoFrame frame;
        // Mapping with the layout gives the frame its plane pointer and stride.
        if (!gst_video_frame_map(&frame, &video, buffer, GST_MAP_WRITE)) {
            gst_buffer_unref(buffer);
            GST_ELEMENT_ERROR(self, RESOURCE, WRITE, ("Could not map a buffer for a picture"), (nullptr));
            return GST_FLOW_ERROR;
        }
        // Under the client's image lock, the size is checked again, because the player may resize
        // between the first look and the lock. Rows are width * 4 bytes, since BGRx is four bytes
        // a pixel.
        FlashLockImage(s.session.Client());
        const auto* pixels = static_cast<const uint8_t*>(FlashGetImage(s.session.Client()));
        const bool same = FlashGetWidth(s.session.Client()) == width && FlashGetHeight(s.session.Client()) == height;
        if (pixels && same)
            CopyRows(pixels, FlashGetPitch(s.session.Client()), static_cast<uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0)),
                     GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0), width * 4, height);
        FlashUnlockImage(s.session.Client());
        gst_video_frame_unmap(&frame);
        // A size change drops the buffer and loops to look again, up to three attempts. Missing
        // pixels give up at once instead.
        if (!pixels || !same) {
            gst_buffer_unref(buffer);
            if (!pixels)
                return GST_FLOW_CUSTOM_SUCCESS;
            continue;
        }
        // The segment is sent before the buffer it describes is returned. Pictures come
        // irregularly, so only the PTS is set.
        TellPlayTime(self, arrival);
        GST_BUFFER_PTS(buffer) = arrival;
        GST_BUFFER_DTS(buffer) = GST_CLOCK_TIME_NONE;
        GST_BUFFER_DURATION(buffer) = GST_CLOCK_TIME_NONE;
        *out = buffer;
        return GST_FLOW_OK;
    }
    return GST_FLOW_CUSTOM_SUCCESS;
}
