// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "KestuSrc.h"
#include "SourceSession.h"

#include <gst/video/video.h>

#include <mutex>
#include <string>

// The view's size by default, and the largest side of a picture.
constexpr int kDefaultWidth = 1280;
constexpr int kDefaultHeight = 720;
constexpr int kMaxSide = 8192;

// What one element holds besides its GObject parts. Threads: as each
// member says; the session's as SourceSession says.
struct SourceState {
    explicit SourceState(GstKestuSrc* self);

    // The properties, under settingsLock.
    std::mutex settingsLock;
    std::string location;
    std::string controlScript;
    std::string params;
    std::string playerDirectory;
    int width = kDefaultWidth;
    int height = kDefaultHeight;
    double volume = 1.0;
    bool mute = false;
    // The pictures' layout: what the caps say and the buffers hold, under
    // settingsLock (read by caps queries from any thread, changed on the
    // streaming thread and by the start).
    GstVideoInfo video;

    SourceSession session;
    // The state-change thread's: a pause this element sent.
    bool sentPause = false;
    // The play time the last segment carried; the streaming thread's.
    int segmentPlayTime = -1;
};

struct _GstKestuSrc {
    GstPushSrc parent;
    SourceState* state;
};

// BGRx of the given size, no frame rate (a picture comes when the page
// shows one), square pixels.
void SetVideoSize(GstVideoInfo* video, int width, int height);
// The caps and the layout of the pictures now; any thread.
GstCaps* CurrentCaps(SourceState& s);
GstVideoInfo CurrentVideo(SourceState& s);
