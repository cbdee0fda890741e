// SPDX-License-Identifier: LGPL-2.1-or-later
#include "PrivateParams.h"

#include "HexDigits.h"

#include <cctype>
#include <strings.h>

namespace {

const char* const kPrivateNames[] = {"ks-cookie"};

std::string Escape(const std::string& text)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        // Only unreserved characters pass. Every other byte, '&' and '=' included, becomes %XX in
        // upper-case hex, so "a b&c" becomes "a%20b%26c" and the separators in the encoded text
        // stay unambiguous.
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string Unescape(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const int high = i + 2 < text.size() ? HexDigitValue(text[i + 1]) : -1;
        const int low = i + 2 < text.size() ? HexDigitValue(text[i + 2]) : -1;
        // A '%' whose two following characters do not both give a digit value is kept as it is, so
        // "%zz" decodes to itself.
        if (text[i] == '%' && high >= 0 && low >= 0) {
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace

bool IsPrivateParam(const std::string& name)
{
    for (const char* privateName : kPrivateNames)
        if (strcasecmp(name.c_str(), privateName) == 0)
            return true;
    return false;
}

std::string EncodePrivateParams(const ParamPairs& pairs)
{
    std::string text;
    for (const auto& pair : pairs) {
        if (!text.empty())
            text += '&';
        text += Escape(pair.first) + "=" + Escape(pair.second);
    }
    return text;
}

ParamPairs DecodePrivateParams(const std::string& text)
{
    ParamPairs pairs;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('&', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string item = text.substr(start, end - start);
        const size_t equals = item.find('=');
        // Items without '=' or with an empty name are skipped, so "a=1&&=2&b" gives only a=1. A
        // value keeps any further '='.
        if (equals != std::string::npos && equals > 0)
            pairs.emplace_back(Unescape(item.substr(0, equals)), Unescape(item.substr(equals + 1)));
        // After a trailing '&', start passes the end and the loop stops.
        start = end + 1;
    }
    return pairs;
}
