// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <string>

// A cold headless Chromium showing a bench page, as a reference for the
// player's start: from spawning the browser to the first video frame it
// shows. Cold means a fresh profile, and a fresh HOME and XDG folders, for
// each run, all removed afterwards. The page knows it is measured by the
// query kFirstFrameProbeQuery: on the video's first
// requestVideoFrameCallback it logs kFirstFrameMessage to the console, which
// Chromium writes to its standard error.
//
// Everything runs on the calling thread, which blocks until the frame, the
// browser's end or the deadline. In every case the browser and each process
// it started are killed and gone before the call returns (or counted in
// leftBehind when one would not go).

constexpr const char* kFirstFrameProbeQuery = "?first-frame-probe";
constexpr const char* kFirstFrameMessage = "kestu-first-video-frame";

struct ChromiumFirstFrame {
    // The command line, with <fresh folder> and <page> for the run's folder
    // and the page's address.
    std::string command;
    // Seconds from the spawn to the first video frame; negative when none.
    double seconds = -1;
    // Why there is no frame.
    std::string error;
    // Processes of this run still alive after they were killed.
    int leftBehind = 0;
};

// /usr/bin/chromium, else /usr/bin/chromium-browser; "" when neither is
// installed.
std::string InstalledChromium();

// Starts program on page + kFirstFrameProbeQuery with a view of width x
// height and waits at most deadlineSeconds for the frame.
ChromiumFirstFrame MeasureChromiumFirstFrame(const std::string& program, const std::string& page, int width,
                                             int height, double deadlineSeconds);
