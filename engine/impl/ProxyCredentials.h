// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <webkit2/webkit2.h>

#include <map>
#include <string>
#include <utility>

namespace OSGK {
namespace Impl {

// Proxy user names and passwords by proxy host and port, handed to the
// engine when a proxy asks for authentication.
class ProxyCredentials {
public:
    void Set(const std::string& host, int port, const std::string& user, const std::string& password);

    // Answers a proxy's challenge from the table. A challenge the table
    // cannot answer, a repeated one and every server challenge go on without
    // credentials: nobody could type into a prompt.
    void Answer(WebKitAuthenticationRequest* request) const;

private:
    std::map<std::pair<std::string, int>, std::pair<std::string, std::string>> credentials;
};

} // namespace Impl
} // namespace OSGK
