// SPDX-License-Identifier: LGPL-2.1-or-later
#include "FrameStats.h"

bool FrameStats::Add(double seconds, uint64_t fingerprint, int frameWidth, int frameHeight, bool videoPicture)
{
    // The first frame always counts as distinct, since there is nothing before it to compare.
    const bool differs = received == 0 || fingerprint != lastFingerprint;
    if (received == 0)
        firstFrame = seconds;
    if (videoPicture && firstVideoPicture < 0)
        firstVideoPicture = seconds;
    ++received;
    if (differs)
        ++distinct;
    lastFrame = seconds;
    lastFingerprint = fingerprint;
    width = frameWidth;
    height = frameHeight;
    return differs;
}

double FrameStats::FramesPerSecond() const
{
    // Frames between the first and last span received - 1 intervals: 61 frames over 2 s give 30
    // per second; a single frame, or none, gives 0.
    return Span() > 0 ? (received - 1) / Span() : 0;
}

double FrameStats::DistinctPerSecond() const
{
    return Span() > 0 ? (distinct - 1) / Span() : 0;
}
