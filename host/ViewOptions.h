// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "PlayerSession.h"

#include <string>

// kestu-view's command line.
struct ViewOptions {
    std::string page;               // empty: the bundled demo
    std::string script;
    StartupParameters parameters;
    std::string playerFolder;
    double seconds = -1;            // < 0: until closed
    std::string screenshot;         // the window as shown, at the end
    std::string snapshot;           // the last frame received, at the end
    bool fullscreen = false;
    bool overlay = true;
    bool help = false;

    bool Parse(int argc, char** argv, std::string* error);
};

extern const char* const kViewUsage;
