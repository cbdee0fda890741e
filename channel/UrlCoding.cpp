// SPDX-License-Identifier: LGPL-2.1-or-later
#include "UrlCoding.h"

#include <climits>
#include <curl/curl.h>

std::string URLEncode(const std::string& text)
{
    // libcurl takes the length as an int, so longer text is refused and reported as an empty
    // result.
    if (text.size() > INT_MAX)
        return std::string();
    char* escaped = curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size()));
    if (!escaped)
        return std::string();
    std::string result(escaped);
    curl_free(escaped);
    return result;
}

bool URLDecode(const std::string& text, std::string& decoded)
{
    if (text.size() > INT_MAX)
        return false;
    int length = 0;
    // length receives the decoded byte count, so decoded keeps any %00 as a NUL byte instead of
    // stopping there.
    char* unescaped = curl_easy_unescape(nullptr, text.data(), static_cast<int>(text.size()), &length);
    if (!unescaped)
        return false;
    decoded.assign(unescaped, static_cast<size_t>(length));
    curl_free(unescaped);
    return true;
}
