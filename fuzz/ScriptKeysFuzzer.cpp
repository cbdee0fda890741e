// SPDX-License-Identifier: LGPL-2.1-or-later
// A script key setting: exactly 32 hex digits make a key, whose bytes read
// back as the same digits; any other text makes none.
#include "FuzzCheck.h"
#include "ScriptKeys.h"

#include <cctype>
#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto key = ScriptKeys::ParseHex(text);

    bool allHex = text.size() == 32;
    for (unsigned char c : text)
        allHex = allHex && std::isxdigit(c);
    FUZZ_CHECK(key.has_value() == allHex);
    if (!key)
        return 0;

    std::string digits;
    for (uint8_t byte : *key) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", byte);
        digits += pair;
    }
    for (size_t i = 0; i < text.size(); ++i)
        FUZZ_CHECK(digits[i] == std::tolower(static_cast<unsigned char>(text[i])));
    return 0;
}
