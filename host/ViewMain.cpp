// SPDX-License-Identifier: LGPL-2.1-or-later
// kestu-view: the reference host as a television screen, in a GTK window.
#include "PlaySetup.h"
#include "ViewerWindow.h"

#include <cstdio>

// Runs kestu-view: reads the command line, exits early when that reading returns a status, needs a
// GTK display, prepares the player folder, page and script, then opens a ViewerWindow at 1280 by
// 720 parameters and runs it until it closes, returning the setup's or the player's failure
// status.
int main(int argc, char** argv)
{
    ViewOptions options;
    if (const int status = ReadCommandLine(argc, argv, "kestu-view", kViewUsage, &options); status >= 0)
        return status;
    if (!gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "kestu-view: no display (set DISPLAY, or run it under xvfb-run)\n");
        return kPlayerFailed;
    }
    PlaySetup setup = PlaySetup::Prepare(options.playerFolder, options.page, options.script, true);
    if (setup.status != kPlayOk) {
        std::fprintf(stderr, "kestu-view: %s\n", setup.error.c_str());
        return setup.status;
    }
    ViewerWindow viewer(options);
    if (!viewer.Open(setup.playerFolder, setup.Parameters(1280, 720, options.parameters))) {
        std::fprintf(stderr, "kestu-view: the player could not be started from %s\n", setup.playerFolder.c_str());
        return kPlayerFailed;
    }
    viewer.Run();
    return kPlayOk;
}
