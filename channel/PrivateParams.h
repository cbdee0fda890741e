// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <string>
#include <utility>
#include <vector>

// Start-up parameters that carry secrets (cookies) do not go on the player's
// command line, which every local user can read; the client hands them over
// in this environment variable, which only the player's owner can read.
// Each pair is "name=value" with both parts percent-encoded, pairs joined
// by '&'.
constexpr const char* kPrivateParamsVariable = "KESTU_PRIVATE_PARAMS";

using ParamPairs = std::vector<std::pair<std::string, std::string>>;

bool IsPrivateParam(const std::string& name);
std::string EncodePrivateParams(const ParamPairs& pairs);
ParamPairs DecodePrivateParams(const std::string& text);
