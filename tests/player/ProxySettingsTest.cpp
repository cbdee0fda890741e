// SPDX-License-Identifier: LGPL-2.1-or-later
#include "ProxySettings.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// One row of the table: the four environment values, where nullptr means the variable is unset,
// whether a proxy is expected, and the port expected when one is.
struct ProxyCase {
    const char* why;
    const char* host;
    const char* port;
    const char* user;
    const char* password;
    bool configured;
    int expectedPort;
};

void SetOrClear(const char* name, const char* value)
{
    // A null value unsets the variable rather than setting it empty, which is what separates the
    // "no proxy" row from the "an empty host" row.
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

TEST(ProxySettings, TakenFromTheEnvironment)
{
    // Every row with an absent, non-numeric, out-of-range or zero port expects 8080. The first row
    // sets a user and password without a host, so credentials alone make no proxy.
    const ProxyCase cases[] = {
        {"no proxy", nullptr, "3128", "user", "pass", false, 0},
        {"an empty host is no proxy", "", "3128", nullptr, nullptr, false, 0},
        {"port absent", "proxy.example", nullptr, nullptr, nullptr, true, 8080},
        {"port given", "proxy.example", "3128", nullptr, nullptr, true, 3128},
        {"port not a number", "proxy.example", "31x", nullptr, nullptr, true, 8080},
        {"port out of range", "proxy.example", "70000", nullptr, nullptr, true, 8080},
        {"port zero", "proxy.example", "0", nullptr, nullptr, true, 8080},
        {"user without password", "proxy.example", "3128", "viewer", nullptr, true, 3128},
        {"user and password", "proxy.example", "3128", "viewer", "s3cret", true, 3128},
    };
    // Each row sets or clears all four variables, so nothing from the previous row carries into
    // the next.
    for (const ProxyCase& c : cases) {
        SetOrClear("KESTU_PROXY", c.host);
        SetOrClear("KESTU_PROXY_PORT", c.port);
        SetOrClear("KESTU_PROXY_USER", c.user);
        SetOrClear("KESTU_PROXY_PASS", c.password);
        const std::optional<ProxySettings> proxy = ProxyFromEnvironment();
        // This is an ASSERT because the checks below dereference proxy.
        ASSERT_EQ(proxy.has_value(), c.configured) << c.why;
        if (!proxy)
            continue;
        EXPECT_EQ(proxy->host, c.host) << c.why;
        EXPECT_EQ(proxy->port, c.expectedPort) << c.why;
        // The user is absent exactly when its variable is unset, while the password is compared as
        // a plain string that is empty when unset.
        EXPECT_EQ(proxy->user.has_value(), c.user != nullptr) << c.why;
        EXPECT_EQ(proxy->user.value_or(""), c.user ? c.user : "") << c.why;
        EXPECT_EQ(proxy->password, c.password ? c.password : "") << c.why;
    }
}

} // namespace
