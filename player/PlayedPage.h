// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <string>

// What the player's parts share of the page being played: its address (the
// host's source, as the control script rewrote it, and the page's own
// location once its document has loaded) and whether that document has
// loaded. Main thread.
struct PlayedPage {
    std::string url;
    bool documentLoaded = false;
};
