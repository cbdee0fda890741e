// SPDX-License-Identifier: LGPL-2.1-or-later
#include "ViewOptions.h"

#include "ParameterOption.h"

#include <cstdlib>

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
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        const bool hasValue = i + 1 < argc;
        if (option == "--help" || option == "-h") {
            help = true;
        } else if (option == "--fullscreen") {
            fullscreen = true;
        } else if (option == "--no-overlay") {
            overlay = false;
        } else if (!hasValue && option.rfind("--", 0) == 0) {
            *error = option + " needs a value";
            return false;
        } else if (option == "--script") {
            script = argv[++i];
        } else if (option == "--param") {
            if (!AddParameterOption(argv[++i], &parameters, error))
                return false;
        } else if (option == "--player-dir") {
            playerFolder = argv[++i];
        } else if (option == "--seconds") {
            char* end = nullptr;
            seconds = std::strtod(argv[++i], &end);
            if (*end != '\0' || seconds < 0) {
                *error = "--seconds wants a number of seconds";
                return false;
            }
        } else if (option == "--screenshot") {
            screenshot = argv[++i];
        } else if (option == "--snapshot") {
            snapshot = argv[++i];
        } else if (option.rfind("--", 0) == 0) {
            *error = "unknown option " + option;
            return false;
        } else if (!page.empty()) {
            *error = "one page at a time";
            return false;
        } else {
            page = option;
        }
    }
    return true;
}
