// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "PlayerSession.h"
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

// kestu-play's command line.
struct PlayOptions {
    std::string page;               // empty: the bundled demo
    std::string script;             // "ks-jsactions"
    StartupParameters parameters;   // --param NAME=VALUE, in order
    std::vector<TimedAction> timeline;
    // Times of the timeline and --seconds count from the player's start.
    double seconds = -1;            // < 0: until the playback ends
    std::string until;              // ends at the first event of this text
    std::string snapshot;           // the last frame, at the end
    std::string firstPicture;       // the first picture of the video, when it comes
    std::string framesFolder;
    std::string playerFolder;
    int width = 1280;
    int height = 720;
    bool json = false;
    bool checkPage = true;
    bool verbose = false;
    bool keys = true;
    bool help = false;

    // false with error set when the command line is wrong.
    bool Parse(int argc, char** argv, std::string* error);
};

extern const char* const kPlayUsage;
