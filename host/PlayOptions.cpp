// SPDX-License-Identifier: LGPL-2.1-or-later
#include "PlayOptions.h"

#include "ParameterOption.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

const char* const kPlayUsage =
    "usage: kestu-play [options] [URL | FILE]\n"
    "Plays a web page (by default the bundled demo) in the Kestu player and prints\n"
    "its events, one a line with the seconds since the start.\n"
    "\n"
    "  --script FILE|URL       control script for the page (\"ks-jsactions\")\n"
    "  --param NAME=VALUE      a start-up parameter, e.g. ks-title=News (repeatable)\n"
    "  --size WxH              the picture size asked for (default 1280x720)\n"
    "  --at SECONDS ACTION     that long after the player started, send a command (PLAY, PAUSE, STEP, BACK,\n"
    "                          BIGSTEP, BIGBACK, VOL n, KEY code, CLICK x y, MOVE x y,\n"
    "                          EXT n, TEXT text callback [0|1]) or write the frame\n"
    "                          on view: snapshot FILE.png (repeatable)\n"
    "  --seconds N             close N seconds after the player started (default:\n"
    "                          when playback ends)\n"
    "  --until EVENT           close when this event arrives, e.g. --until PAUSED\n"
    "  --snapshot FILE.png     write the last frame before closing\n"
    "  --first-picture FILE.png  write the first picture of the video when it comes\n"
    "  --frames DIR            write every distinct frame as DIR/frame-NNNNN.png\n"
    "  --json                  events and summary as JSON, one object a line\n"
    "  --player-dir DIR        the player's run directory\n"
    "  --no-check              do not ask the page's server before starting\n"
    "  --no-keys               do not read remote-control keys from the terminal\n"
    "  --verbose               show the player's own diagnostics\n"
    "In a terminal: arrows step, Enter plays, space pauses, +/- set the volume,\n"
    "s writes a snapshot, q quits.\n";

namespace {

std::string Upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

bool ParseSeconds(const char* text, double* value)
{
    char* end = nullptr;
    *value = std::strtod(text, &end);
    return *text && *end == '\0' && *value >= 0;
}

// How many words follow an action's name on the command line.
int WordsAfter(const std::string& name, const std::string& next)
{
    const std::string upper = Upper(name);
    if (upper == "VOL" || upper == "KEY" || upper == "EXT" || upper == "SNAPSHOT")
        return 1;
    if (upper == "CLICK" || upper == "MOVE")
        return next.find(',') != std::string::npos ? 1 : 2;
    if (upper == "TEXT")
        return 2;
    return 0;
}

bool ParseAction(int argc, char** argv, int* index, double at, TimedAction* action, std::string* error)
{
    std::string words = argv[*index];
    // A quoted action ("VOL 50") is complete; otherwise take the words its
    // name needs.
    if (words.find(' ') == std::string::npos) {
        const int more = WordsAfter(words, *index + 1 < argc ? argv[*index + 1] : "");
        for (int i = 0; i < more; ++i) {
            if (*index + 1 >= argc) {
                *error = "--at " + words + ": missing words";
                return false;
            }
            words += std::string(" ") + argv[++*index];
        }
        if (Upper(words.substr(0, 4)) == "TEXT" && *index + 1 < argc &&
            (std::strcmp(argv[*index + 1], "0") == 0 || std::strcmp(argv[*index + 1], "1") == 0))
            words += std::string(" ") + argv[++*index];
    }
    action->at = at;
    if (Upper(words.substr(0, 9)) == "SNAPSHOT ") {
        action->snapshot = words.substr(9);
        return true;
    }
    std::string why;
    action->command = RemoteCommand::Parse(words, &why);
    if (!action->command) {
        *error = "--at: " + why;
        return false;
    }
    return true;
}

} // namespace

bool PlayOptions::Parse(int argc, char** argv, std::string* error)
{
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        const bool hasValue = i + 1 < argc;
        auto value = [&]() -> std::string { return argv[++i]; };
        if (option == "--help" || option == "-h") {
            help = true;
        } else if (option == "--json") {
            json = true;
        } else if (option == "--no-check") {
            checkPage = false;
        } else if (option == "--no-keys") {
            keys = false;
        } else if (option == "--verbose") {
            verbose = true;
        } else if (!hasValue && option.rfind("--", 0) == 0) {
            *error = option + " needs a value";
            return false;
        } else if (option == "--script") {
            script = value();
        } else if (option == "--param") {
            if (!AddParameterOption(value(), &parameters, error))
                return false;
        } else if (option == "--size") {
            const std::string size = value();
            if (std::sscanf(size.c_str(), "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0) {
                *error = "--size wants WIDTHxHEIGHT, not " + size;
                return false;
            }
        } else if (option == "--at") {
            double at = 0;
            if (!ParseSeconds(argv[++i], &at) || i + 1 >= argc) {
                *error = "--at wants a time in seconds and an action";
                return false;
            }
            ++i;
            TimedAction action;
            if (!ParseAction(argc, argv, &i, at, &action, error))
                return false;
            timeline.push_back(action);
        } else if (option == "--seconds") {
            if (!ParseSeconds(argv[++i], &seconds)) {
                *error = "--seconds wants a number of seconds";
                return false;
            }
        } else if (option == "--until") {
            until = value();
        } else if (option == "--snapshot") {
            snapshot = value();
        } else if (option == "--first-picture") {
            firstPicture = value();
        } else if (option == "--frames") {
            framesFolder = value();
        } else if (option == "--player-dir") {
            playerFolder = value();
        } else if (option.rfind("--", 0) == 0) {
            *error = "unknown option " + option;
            return false;
        } else if (!page.empty()) {
            *error = "one page at a time: " + page + " and " + option;
            return false;
        } else {
            page = option;
        }
    }
    std::stable_sort(timeline.begin(), timeline.end(),
                     [](const TimedAction& a, const TimedAction& b) { return a.at < b.at; });
    return true;
}
