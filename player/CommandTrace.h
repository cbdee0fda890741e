// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <string>

// With KESTU_TRACE_COMMANDS=1 the player writes one line to standard error
// for each command it executes:
//   "kestu-command <monotonic microseconds> <command line> => <what it did>"
bool CommandTraceEnabled();
void TraceCommand(const std::string& line, const std::string& action);
