// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <string>

// What kestu-play reports when it has closed the player.
struct PlaySummary {
    std::string page;
    std::string end;           // "time up", "playback ended", "interrupted", "quit"
    long framesReceived = 0;
    long distinctFrames = 0;
    double framesPerSecond = 0;
    double distinctPerSecond = 0;
    double firstFrameSeconds = -1;  // -1: no frame came
    double firstVideoPictureSeconds = -1;  // -1: no picture of the video came
    int width = 0;
    int height = 0;
    double playedSeconds = 0;
    double closeSeconds = 0;
    long framesWritten = -1;        // -1: no --frames
    long framesDropped = 0;
    std::string sandbox;            // as the player said it; "" when it did not

    std::string Text() const;
    // One line of JSON: {"summary": {...}}.
    std::string Json() const;
};
