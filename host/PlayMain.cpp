// SPDX-License-Identifier: LGPL-2.1-or-later
// kestu-play: the reference host. Plays a page through flashclient's
// exported functions and prints what the player reports.
#include "PlayRun.h"

#include <cstdio>

int main(int argc, char** argv)
{
    PlayOptions options;
    std::string error;
    if (!options.Parse(argc, argv, &error)) {
        std::fprintf(stderr, "kestu-play: %s\n\n%s", error.c_str(), kPlayUsage);
        return kBadUsage;
    }
    if (options.help) {
        std::printf("%s", kPlayUsage);
        return 0;
    }
    PlayRun run(std::move(options));
    return run.Execute();
}
