// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <functional>
#include <string>
#include <vector>

// Finding a site's control script when neither the host nor the page names
// one: a file named after the site in the working directory, then two
// directories up, then the script directory service.
namespace domain_actions {

// Names the directory-service host ("name" or "name:port"); without it the
// service is not asked.
constexpr const char* kServiceVariable = "KESTU_SCRIPT_SERVICE";

// The locations to try for a page URL, in order.
std::vector<std::string> Candidates(const std::string& url, const std::string& serviceHost);
// The directory-service host from the environment; empty when unset.
std::string ServiceHostFromEnvironment();

// Tries each candidate with load until one is accepted; whether one was.
bool Load(const std::string& url, const std::function<bool(const std::string&)>& load);

} // namespace domain_actions
