// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <string>

// One command-line argument of the player, "name=value".
struct ProgramArgument {
    std::string name;
    std::string value;
    // No '=' or a leading one: the name is "dummy", the value the whole argument.
    bool malformed = false;
};

ProgramArgument SplitProgramArgument(const char* argument);
