#pragma once

#include <string>
#include <vector>

// Small text helpers for URLs and cookies.
namespace url_text {

// The maximal runs of characters that are not in delimiters; never empty.
std::vector<std::string> Tokenize(const std::string& text, const std::string& delimiters);
// Percent-encoding through libcurl (all but ASCII letters, digits and
// "-._~"); the text unchanged when libcurl cannot be set up.
std::string URLEncode(const std::string& text);
// Percent-decoding through libcurl ('+' stays); the text unchanged when it
// cannot be decoded.
std::string URLDecode(const std::string& text);
// The cookie domain of a URL: its host without port, without the first
// label when it has three or more; "unknown" without a host part.
std::string GetDomain(const std::string& url);
// The site a URL belongs to, for naming its control script: the cookie
// domain without its leading '.', up to its next '.'.
std::string SiteName(const std::string& url);

} // namespace url_text
