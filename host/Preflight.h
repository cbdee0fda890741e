// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <string>

// Checks made before the player is started, so that a mistake gets a clear
// message instead of a player that shows nothing: the player itself reports
// neither a page nor a control script that fails to load.
namespace preflight {

struct Checked {
    // The address to hand to the player ("" when the check failed).
    std::string address;
    std::string error;
};

// A page: a full http(s), file or about address, or the path of a local
// file. With `reach`, an http(s) page must answer with a status below 400.
Checked Page(const std::string& given, bool reach);

// A control script: an http(s) or file address, or the path of a local
// file, which must be readable (or answer below 400).
Checked Script(const std::string& given);

// "" when folder holds the player program, else what is missing.
std::string PlayerFolder(const std::string& folder, const std::string& programName);

} // namespace preflight
