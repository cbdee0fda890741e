// SPDX-License-Identifier: LGPL-2.1-or-later
#include "DomainActions.h"

#include "UrlCoding.h"
#include "UrlText.h"

#include <cstdlib>

namespace domain_actions {

// The two local files are relative to the working directory, named after the site; the service,
// when given, comes last.
std::vector<std::string> Candidates(const std::string& url, const std::string& serviceHost)
{
    const std::string site = url_text::SiteName(url);
    std::vector<std::string> candidates = {
        "file://" + site + ".js",
        "file://../../" + site + ".js",
    };
    // Without a service host only the two file locations are tried.
    if (!serviceHost.empty())
        candidates.push_back("http://" + serviceHost + "/apps/helper2/?v=4.0&u=" + URLEncode(url));
    return candidates;
}

std::string ServiceHostFromEnvironment()
{
    const char* host = std::getenv(kServiceVariable);
    // An unset variable gives "", which Candidates takes as no service.
    return host ? host : "";
}

bool Load(const std::string& url, const std::function<bool(const std::string&)>& load)
{
    // The host is read from the environment on each call. The first location that load accepts
    // ends the search, and later ones are not tried.
    for (const std::string& candidate : Candidates(url, ServiceHostFromEnvironment())) {
        if (load(candidate))
            return true;
    }
    // Every candidate was refused.
    return false;
}

} // namespace domain_actions
