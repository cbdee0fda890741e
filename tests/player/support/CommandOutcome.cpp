// SPDX-License-Identifier: LGPL-2.1-or-later
#include "CommandOutcome.h"

#include "PlayerHost.h"

namespace {

// Where the outcome begins in a trace line of the command; npos otherwise.
size_t OutcomeStart(const std::string& line, const std::string& command)
{
    // A trace line reads "kestu-command <time> <command> => <outcome>". For "kestu-command 12.5
    // mode 2 => ok" and command "mode 2", afterTime is 18 and the outcome starts at 19 + 10 = 29,
    // giving "ok".
    static const std::string prefix = "kestu-command ";
    if (line.rfind(prefix, 0) != 0)
        return std::string::npos;
    const size_t afterTime = line.find(' ', prefix.size());
    const std::string executed = command + " => ";
    // Matching the " => " too keeps "mode 2" from matching a trace of "mode 20".
    if (afterTime == std::string::npos || line.compare(afterTime + 1, executed.size(), executed) != 0)
        return std::string::npos;
    return afterTime + 1 + executed.size();
}

} // namespace

std::string CommandOutcome::Of(const std::string& command)
{
    std::string trace;
    size_t at = 0;
    if (!diagnostics.WaitFor(
            [&](const std::string& line) { return OutcomeStart(line, command) != std::string::npos; }, kPatience,
            &trace, next, &at))
        return "(not executed)";
    // The search start is shared by every command, so a trace line at or before the last one
    // found, for any command, is never returned again.
    next = at + 1;
    return trace.substr(OutcomeStart(trace, command));
}
