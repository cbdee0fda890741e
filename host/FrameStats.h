// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <cstdint>

// What the host saw of the frames: how many arrived, how many differed from
// the one before, when the first frame and the first picture of the video
// came and the size of the last.
class FrameStats {
public:
    // A frame copied at `seconds` after the client was opened, that shows a
    // picture of the video or not; true when it differs from the previous one.
    bool Add(double seconds, uint64_t fingerprint, int width, int height, bool videoPicture);

    long Received() const { return received; }
    long Distinct() const { return distinct; }
    // -1 before the first frame.
    double FirstFrameSeconds() const { return firstFrame; }
    // -1 before the first picture of the video.
    double FirstVideoPictureSeconds() const { return firstVideoPicture; }
    double LastFrameSeconds() const { return lastFrame; }
    int Width() const { return width; }
    int Height() const { return height; }
    // Frames and distinct frames per second between the first and the last frame.
    double FramesPerSecond() const;
    double DistinctPerSecond() const;

private:
    double Span() const { return lastFrame - firstFrame; }

    long received = 0;
    long distinct = 0;
    double firstFrame = -1;
    double firstVideoPicture = -1;
    double lastFrame = -1;
    uint64_t lastFingerprint = 0;
    int width = 0;
    int height = 0;
};
