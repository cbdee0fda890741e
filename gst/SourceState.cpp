// SPDX-License-Identifier: LGPL-2.1-or-later
#include "SourceState.h"

void SetVideoSize(GstVideoInfo* video, int width, int height)
{
    // BGRx is four bytes a pixel, as the picture copy assumes. A rate of 0/1 marks a variable
    // frame rate.
    gst_video_info_set_format(video, GST_VIDEO_FORMAT_BGRx, static_cast<guint>(width), static_cast<guint>(height));
    GST_VIDEO_INFO_FPS_N(video) = 0;
    GST_VIDEO_INFO_FPS_D(video) = 1;
}

GstCaps* CurrentCaps(SourceState& s)
{
    // Built under the lock, so width and height come from the same layout. The caller owns the
    // returned caps.
    std::lock_guard<std::mutex> hold(s.settingsLock);
    return gst_video_info_to_caps(&s.video);
}

GstVideoInfo CurrentVideo(SourceState& s)
{
    // Returns a copy, so the caller can use it after the lock is released.
    std::lock_guard<std::mutex> hold(s.settingsLock);
    return s.video;
}
