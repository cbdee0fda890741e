// SPDX-License-Identifier: LGPL-2.1-or-later
#include "ProgramArguments.h"

#include <cstring>

// "x=1" gives name "x" and value "1". Only the first '=' splits, so "a=b=c" gives "a" and "b=c".
// "x" or "=1" is marked malformed.
ProgramArgument SplitProgramArgument(const char* argument)
{
    ProgramArgument result;
    const char* equals = std::strchr(argument, '=');
    if (!equals || equals == argument) {
        result.name = "dummy";
        result.value = argument;
        result.malformed = true;
        return result;
    }
    result.name.assign(argument, equals);
    result.value = equals + 1;
    return result;
}
