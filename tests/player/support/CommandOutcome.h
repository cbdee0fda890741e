// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "LineCollector.h"

#include <string>

// Follows the player's command trace (KESTU_TRACE_COMMANDS=1): each executed
// command leaves "kestu-command <time> <command> => <what it did>" on its
// standard error.
class CommandOutcome {
public:
    explicit CommandOutcome(LineCollector& diagnostics) : diagnostics(diagnostics) {}

    // What the player did with the command, the first time it ran after the
    // command last asked for; "(not executed)" when it did not run in time.
    std::string Of(const std::string& command);

private:
    LineCollector& diagnostics;
    size_t next = 0;
};
