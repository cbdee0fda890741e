// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "CommandLine.h"
#include "RemoteCommand.h"

#include <optional>
#include <string>
#include <vector>

// Something kestu-play does at a given time: send a command or write the
// frame on view to a PNG file.
struct TimedAction {
    double at = 0;
    std::optional<RemoteCommand> command;
    std::string snapshot;
};

// kestu-play's command line. Times of the timeline and --seconds count from
// the player's start; without --seconds it plays until the playback ends.
struct PlayOptions : HostOptions {
    std::vector<TimedAction> timeline;
    std::string until;              // ends at the first event of this text
    std::string snapshot;           // the last frame, at the end
    std::string firstPicture;       // the first picture of the video, when it comes
    std::string framesFolder;
    int width = 1280;
    int height = 720;
    bool json = false;
    bool checkPage = true;
    bool verbose = false;
    bool keys = true;

    // false with error set when the command line is wrong.
    bool Parse(int argc, char** argv, std::string* error);
};

extern const char* const kPlayUsage;
