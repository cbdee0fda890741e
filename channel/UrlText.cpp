// SPDX-License-Identifier: LGPL-2.1-or-later
#include "UrlText.h"

#include <algorithm>

namespace url_text {

std::vector<std::string> Tokenize(const std::string& text, const std::string& delimiters)
{
    std::vector<std::string> tokens;
    // Each pass skips a delimiter run and takes the run after it: "a//b/" with "/" gives {"a",
    // "b"}.
    size_t start = text.find_first_not_of(delimiters);
    while (start != std::string::npos) {
        const size_t end = text.find_first_of(delimiters, start);
        tokens.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        start = end == std::string::npos ? end : text.find_first_not_of(delimiters, end);
    }
    return tokens;
}

std::string GetDomain(const std::string& url)
{
    const std::vector<std::string> parts = Tokenize(url + "/", "/");
    if (parts.size() < 2)
        return "unknown";
    std::string host = parts[1].substr(0, parts[1].find(':'));
    // Two dots or more drop the first label but keep its dot: "a.b.c" becomes ".b.c", which
    // SiteName turns into "b".
    if (std::count(host.begin(), host.end(), '.') >= 2)
        host = host.substr(host.find('.'));
    return host;
}

std::string SiteName(const std::string& url)
{
    std::string site = GetDomain(url);
    if (!site.empty() && site[0] == '.')
        site.erase(0, 1);
    return site.substr(0, site.find('.'));
}

} // namespace url_text
