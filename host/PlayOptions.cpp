// SPDX-License-Identifier: LGPL-2.1-or-later
#include "PlayOptions.h"

#include "CommandLine.h"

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
    // Each char goes through unsigned char, as toupper requires for values outside ASCII.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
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

// On entry *index points at the action's name; on success it is left on the last word taken.
bool ParseAction(int argc, char** argv, int* index, double at, TimedAction* action, std::string* error)
{
    std::string words = argv[*index];
    // A quoted action ("VOL 50") is complete; otherwise take the words its
    // name needs.
    if (words.find(' ') == std::string::npos) {
        // The following word is looked at only for CLICK and MOVE, to see whether the coordinates
        // are joined by a comma.
        const int more = WordsAfter(words, *index + 1 < argc ? argv[*index + 1] : "");
        for (int i = 0; i < more; ++i) {
            if (*index + 1 >= argc) {
                *error = "--at " + words + ": missing words";
                return false;
            }
            words += std::string(" ") + argv[++*index];
        }
        // TEXT takes a trailing word only when it is exactly 0 or 1: --at 5 TEXT hi cb 1 takes
        // three words after TEXT, and --at 5 TEXT hi cb takes two.
        if (Upper(words.substr(0, 4)) == "TEXT" && *index + 1 < argc &&
            (std::strcmp(argv[*index + 1], "0") == 0 || std::strcmp(argv[*index + 1], "1") == 0))
            words += std::string(" ") + argv[++*index];
    }
    action->at = at;
    // Case does not matter, and everything after the space is the file name.
    if (Upper(words.substr(0, 9)) == "SNAPSHOT ") {
        action->snapshot = words.substr(9);
        return true;
    }
    std::string why;
    // Any other action must be a remote command; on failure why says what was wrong and is passed
    // on after "--at: ".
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
    CommandLine line;
    // The lambdas capture this, so the table is valid only during this call, which is all
    // CommandLine::Parse needs.
    line.flags = {{"--json", [this] { json = true; }},
                  {"--no-check", [this] { checkPage = false; }},
                  {"--no-keys", [this] { keys = false; }},
                  {"--verbose", [this] { verbose = true; }}};
    line.values = {{"--until", CommandLine::Into(&until)},
                   {"--snapshot", CommandLine::Into(&snapshot)},
                   {"--first-picture", CommandLine::Into(&firstPicture)},
                   {"--frames", CommandLine::Into(&framesFolder)},
                   {"--size", [this](const std::string& size, std::string* why) {
                        // Both numbers must be read and positive: 1280x720 is taken, 0x720 and
                        // 1280 alone are refused.
                        if (std::sscanf(size.c_str(), "%dx%d", &width, &height) == 2 && width > 0 && height > 0)
                            return true;
                        *why = "--size wants WIDTHxHEIGHT, not " + size;
                        return false;
                    }}};
    line.words = {{"--at", [this](int count, char** words, int* i, std::string* why) {
                       double at = 0;
                       // The time comes first, and at least one word must follow it for the
                       // action.
                       if (!ParseSeconds(words[++*i], &at) || *i + 1 >= count) {
                           *why = "--at wants a time in seconds and an action";
                           return false;
                       }
                       ++*i;
                       TimedAction action;
                       if (!ParseAction(count, words, i, at, &action, why))
                           return false;
                       timeline.push_back(action);
                       return true;
                   }}};
    if (!line.Parse(argc, argv, this, error))
        return false;
    // A stable sort keeps command-line order among equal times: --at 5 PAUSE --at 2 PLAY --at 5
    // VOL 10 runs PLAY, then PAUSE, then VOL.
    std::stable_sort(timeline.begin(), timeline.end(),
                     [](const TimedAction& a, const TimedAction& b) { return a.at < b.at; });
    return true;
}
