// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "CommandLine.h"

#include <string>

// kestu-view's command line; without --seconds it shows the page until it
// is closed.
struct ViewOptions : HostOptions {
    std::string screenshot;         // the window as shown, at the end
    std::string snapshot;           // the last frame received, at the end
    bool fullscreen = false;
    bool overlay = true;

    bool Parse(int argc, char** argv, std::string* error);
};

extern const char* const kViewUsage;
