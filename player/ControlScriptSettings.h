// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "PageSettings.h"

#include <optional>
#include <string>

class BrowserWrapper;

// What the control script sets on its "kestu" object for the player's
// start (kestu.browserWidth, kestu.preloader, kestu.enableWebGL, ...), read
// once the script has loaded and again after its onInit; each start-up
// step takes what it needs from here at its turn. Main thread (the script
// host's).
struct ControlScriptSettings {
    // The page's sizes and paint rate, and the preloader page's size.
    PageSettings page;
    // The preloader page's address; unset: the bundled preloader page, "":
    // none.
    std::optional<std::string> preloader;
    bool earlyTimers = true;
    bool keepProfile = true;
    bool enableWebGL = false;

    // What the script does not set keeps its value.
    void ReadFrom(BrowserWrapper& script);
};
