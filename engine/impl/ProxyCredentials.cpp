// SPDX-License-Identifier: LGPL-2.1-or-later
#include "ProxyCredentials.h"

namespace OSGK {
namespace Impl {

namespace {

// The load goes on and ends with the challenge's own answer (401 or 407).
void ContinueWithout(WebKitAuthenticationRequest* request)
{
    webkit_authentication_request_authenticate(request, nullptr);
}

} // namespace

void ProxyCredentials::Set(const std::string& host, int port, const std::string& user, const std::string& password)
{
    credentials[{host, port}] = {user, password};
}

void ProxyCredentials::Answer(WebKitAuthenticationRequest* request) const
{
    // A retry means the proxy refused what was sent before, so the table's entry is not offered a
    // second time and the load ends with the proxy's answer.
    if (!webkit_authentication_request_is_for_proxy(request) || webkit_authentication_request_is_retry(request)) {
        ContinueWithout(request);
        return;
    }
    const char* host = webkit_authentication_request_get_host(request);
    int port = webkit_authentication_request_get_port(request);
    // Lookup is by exact host text and port: an entry for "proxy" on 3128 does not match a request
    // for "proxy.local" on 3128. A null host is looked up as "".
    auto found = credentials.find({host ? host : "", port});
    if (found == credentials.end()) {
        ContinueWithout(request);
        return;
    }
    // Kept for the session, so later requests to the same proxy can use it.
    WebKitCredential* credential = webkit_credential_new(found->second.first.c_str(), found->second.second.c_str(),
                                                          WEBKIT_CREDENTIAL_PERSISTENCE_FOR_SESSION);
    webkit_authentication_request_authenticate(request, credential);
    webkit_credential_free(credential);
}

} // namespace Impl
} // namespace OSGK
