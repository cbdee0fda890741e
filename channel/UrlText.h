// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <string>
#include <vector>

// Small text helpers for URLs and cookies; percent coding is UrlCoding.h's.
// Any thread: no state.
namespace url_text {

// The maximal runs of characters that are not in delimiters; never empty.
std::vector<std::string> Tokenize(const std::string& text, const std::string& delimiters);
// The cookie domain of a URL: its host without port, without the first
// label when it has three or more; "unknown" without a host part.
std::string GetDomain(const std::string& url);
// The site a URL belongs to, for naming its control script: the cookie
// domain without its leading '.', up to its next '.'.
std::string SiteName(const std::string& url);

} // namespace url_text
