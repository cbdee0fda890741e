// SPDX-License-Identifier: LGPL-2.1-or-later
// kestu-play: the reference host. Plays a page through flashclient's
// exported functions and prints what the player reports.
#include "PlayRun.h"

int main(int argc, char** argv)
{
    PlayOptions options;
    if (const int status = ReadCommandLine(argc, argv, "kestu-play", kPlayUsage, &options); status >= 0)
        return status;
    PlayRun run(std::move(options));
    return run.Execute();
}
