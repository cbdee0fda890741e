// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "FrameHost.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// What the system tests look for in the frames a host receives from pages
// that play their clip: GStreamer's moving ball, white on black, so its
// pixels are greys and the pages' saturated colours are never in it.

// A control script without a preloader that tells the host, as play time
// 55, once the page's own view of its video says it is not painted (the
// player takes the video's frames from the media pipeline), and then stops
// looking: a script the engine runs in the page ends the page's user
// activation, so a look between a click's press and its release would keep
// the click's handler from asking for full screen.
extern const char* const kReportUnpainted;

// Distinct pictures of the clip a host must see before the clip counts as
// playing: a few seconds of a 30 fps clip.
constexpr size_t kDistinctPictures = 20;

// Each colour channel within a tolerance: the pages' colours are drawn
// exactly, the clip's pass through a lossy codec. Pixel words are
// 0xAARRGGBB.
bool Near(uint32_t pixel, uint32_t colour, int tolerance);

// Some pixel (on a 4-pixel grid) of the yellow the test pages are painted
// with: the page shows where only the clip should.
bool HasPageYellow(const HostFrame& frame);

// Some pixel (on a 4-pixel grid) of a magenta key colour (rgb(254, 1,
// 253)), which a tapped video's place painted with a key and keyed out
// would leave in the picture: nothing of the kind may reach the host.
bool ShowsTheKey(const HostFrame& frame);

// The smaller clip's blue ground fills most of the area.
bool ShowsTheBlueClip(const HostFrame& frame, int left, int top, int width, int height);

// A cue box (black or nearly, the engine's default being translucent;
// white text) in the lower middle of the area, over the blue clip, which
// has no black.
bool ShowsACue(const HostFrame& frame, int left, int top, int width, int height);

// A page that plays the smaller blue clip (served as "small.webm") with a
// captions track whose one cue lasts the whole clip, shown by the page's
// script as a film page's subtitle menu does, at the given place; its
// track file is "cues.vtt".
std::string SubtitledPage(int left, int top, int width, int height);
extern const char* const kSubtitles;

// Most of the ball clip is its black ground.
bool LooksLikeTheClip(const HostFrame& frame, int left, int top, int width, int height);

// A hash of an area of the frame, to count distinct pictures.
uint64_t AreaHash(const HostFrame& frame, int left, int top, int width, int height);

// The picture sizes the host was told of, in order ("OnConfigChange 640 360").
std::vector<std::string> ConfigCalls(FrameHost& host);

// What a host saw while it waited for the clip to fill a picture of the
// video's size.
struct ClipWatch {
    // Distinct pictures of the clip.
    size_t pictures = 0;
    int frames = 0;
    // Frames of the video's size with something they must not have.
    int marked = 0;
    // Frames of another size.
    int foreign = 0;
};

// Where the clip is shown in a picture.
struct PictureArea {
    int left;
    int top;
    int width;
    int height;
};

// Reads the frames until kDistinctPictures distinct pictures of the clip
// filled the area of a width x height picture (the whole picture unless
// given), or the patience ran out; marked counts the frames of that size
// the test finds something wrong in.
ClipWatch WatchTheClip(FrameHost& host, int width, int height, const std::function<bool(const HostFrame&)>& marked);
ClipWatch WatchTheClip(FrameHost& host, int width, int height, const PictureArea& area,
                       const std::function<bool(const HostFrame&)>& marked);
