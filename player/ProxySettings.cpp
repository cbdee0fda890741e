// SPDX-License-Identifier: LGPL-2.1-or-later
#include "ProxySettings.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kDefaultPort = 8080;

// Only the whole text as a decimal number counts. "80x", "" or "0" are reported and give 8080.
// errno is cleared first so that overflow from strtol can be told apart.
int ParsePort(const char* text)
{
    char* end = nullptr;
    errno = 0;
    const long port = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || port < 1 || port > 65535) {
        std::fprintf(stderr, "KESTU_PROXY_PORT \"%s\" is not a port; %d is used\n", text, kDefaultPort);
        return kDefaultPort;
    }
    return static_cast<int>(port);
}

} // namespace

std::optional<ProxySettings> ProxyFromEnvironment()
{
    const char* host = std::getenv("KESTU_PROXY");
    if (!host || !*host)
        return std::nullopt;
    ProxySettings proxy;
    proxy.host = host;
    // Without KESTU_PROXY_PORT, the struct's default of 8080 stays.
    if (const char* port = std::getenv("KESTU_PROXY_PORT"))
        proxy.port = ParsePort(port);
    if (const char* user = std::getenv("KESTU_PROXY_USER")) {
        proxy.user = user;
        const char* password = std::getenv("KESTU_PROXY_PASS");
        // An unset KESTU_PROXY_PASS gives an empty password. Without a user, KESTU_PROXY_PASS is
        // not read at all.
        proxy.password = password ? password : "";
    }
    return proxy;
}
