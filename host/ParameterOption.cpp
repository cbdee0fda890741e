// SPDX-License-Identifier: LGPL-2.1-or-later
#include "ParameterOption.h"

bool AddParameterOption(const std::string& pair, StartupParameters* parameters, std::string* error)
{
    // The split is at the first '=': a=b=c gives the name a and the value b=c, a= gives an empty
    // value, and =x is refused for its empty name.
    const size_t equals = pair.find('=');
    if (equals == std::string::npos || equals == 0) {
        *error = "--param wants NAME=VALUE, not " + pair;
        return false;
    }
    parameters->emplace_back(pair.substr(0, equals), pair.substr(equals + 1));
    return true;
}
