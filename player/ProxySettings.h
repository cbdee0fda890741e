// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <optional>
#include <string>

// The proxy both page browsers go through, as the environment gives it:
// KESTU_PROXY (host), KESTU_PROXY_PORT (decimal, 8080 when absent),
// KESTU_PROXY_USER and KESTU_PROXY_PASS (credentials, only with a user).
struct ProxySettings {
    std::string host;
    int port = 8080;
    std::optional<std::string> user;
    std::string password;
};

// None without KESTU_PROXY, or with it empty. A port that is not a number from 1 to 65535 is
// reported and the default taken.
std::optional<ProxySettings> ProxyFromEnvironment();
