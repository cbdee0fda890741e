// SPDX-License-Identifier: LGPL-2.1-or-later
// kestu-play: the reference host. Plays a page through flashclient's
// exported functions and prints what the player reports.
#include "PlayRun.h"

int main(int argc, char** argv)
{
    PlayOptions options;
    std::string error;
    const bool parsed = options.Parse(argc, argv, &error);
    if (const int status = AfterCommandLine("kestu-play", kPlayUsage, parsed, options.help, error); status >= 0)
        return status;
    PlayRun run(std::move(options));
    return run.Execute();
}
