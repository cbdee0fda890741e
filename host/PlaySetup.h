// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "PlayerSession.h"
#include "StaticSite.h"

#include <memory>
#include <string>

// Exit statuses of the host programs.
enum PlayStatus {
    kPlayOk = 0,
    kPlayerFailed = 1,
    kBadUsage = 2,
    kBadPage = 3,
    kNoPlayer = 4,
    kBadScript = 5,
    kNoDemo = 6,
};

// What both host programs settle before they start the player: its run
// directory, the page (the bundled demo, served locally, when none is
// named) and the control script, each checked.
struct PlaySetup {
    std::string playerFolder;
    std::string page;
    std::string script;
    std::unique_ptr<StaticSite> demoSite;
    PlayStatus status = kPlayOk;
    std::string error;

    static PlaySetup Prepare(const std::string& playerFolder, const std::string& page, const std::string& script,
                             bool checkPage);

    // The start-up parameters: the page, the size, the script, a title for
    // the demo, then the user's own; every value percent-encoded, as the
    // player decodes them.
    StartupParameters Parameters(int width, int height, const StartupParameters& extra) const;
};
