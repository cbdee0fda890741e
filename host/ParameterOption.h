// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "PlayerSession.h"

#include <string>

// The value of a host program's "--param NAME=VALUE": appends the pair to
// parameters, or says why the text is not one.
bool AddParameterOption(const std::string& pair, StartupParameters* parameters, std::string* error);
