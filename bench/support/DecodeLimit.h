// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <string>

// The floor for every figure of CPU per picture: what it costs merely to
// decode a clip and bring each frame to the picture's size as BGRx
// (demux, decode, videoscale, videoconvert, fakesink without clock sync),
// measured in this process with GStreamer. Call it while this process does
// nothing else.
struct DecodeCost {
    long frames = 0;
    double cpuMsPerFrame = 0;
    double framesPerSecond = 0; // decoded as fast as it goes
    std::string error;          // empty when it ran to the end of the clip
};

DecodeCost MeasureDecodeCost(const std::string& clip, int width, int height);
