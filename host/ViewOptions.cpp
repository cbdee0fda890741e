// SPDX-License-Identifier: LGPL-2.1-or-later
#include "ViewOptions.h"

#include "CommandLine.h"

// Holds kestu-view's usage text and reads its command line. Four options specific to the view are
// registered with a CommandLine, and each sets a field of this object.
const char* const kViewUsage =
    "usage: kestu-view [options] [URL | FILE]\n"
    "Shows a web page's video (by default the bundled demo) as a television does,\n"
    "takes remote-control keys and shows the player's events over the picture.\n"
    "\n"
    "  --script FILE|URL       control script for the page (\"ks-jsactions\")\n"
    "  --param NAME=VALUE      a start-up parameter (repeatable)\n"
    "  --player-dir DIR        the player's run directory\n"
    "  --fullscreen            fill the screen\n"
    "  --no-overlay            do not show the events over the picture\n"
    "  --seconds N             close N seconds after the player started\n"
    "  --screenshot FILE.png   before closing, write the window as shown\n"
    "  --snapshot FILE.png     before closing, write the last frame received\n"
    "Keys: arrows step, Enter plays, space pauses, +/- volume, s snapshot, q or Esc quits.\n";

bool ViewOptions::Parse(int argc, char** argv, std::string* error)
{
    CommandLine line;
    line.flags = {{"--fullscreen", [this] { fullscreen = true; }}, {"--no-overlay", [this] { overlay = false; }}};
    line.values = {{"--screenshot", CommandLine::Into(&screenshot)}, {"--snapshot", CommandLine::Into(&snapshot)}};
    // The other options kViewUsage lists are not registered here; Parse receives this object, a
    // HostOptions, along with the two tables.
    return line.Parse(argc, argv, this, error);
}
