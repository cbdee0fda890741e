// SPDX-License-Identifier: LGPL-2.1-or-later
#include "ScriptKeys.h"

#include "HexDigits.h"

#include <cstdlib>

namespace {

std::optional<ScriptKeys::Key> KeyFromVariable(const char* name)
{
    // An unset variable gives no key, just like a value that ParseHex rejects.
    const char* value = std::getenv(name);
    return value ? ScriptKeys::ParseHex(value) : std::nullopt;
}

} // namespace

std::optional<ScriptKeys::Key> ScriptKeys::ParseHex(const std::string& text)
{
    Key key;
    // Each byte takes two digits, so 16 bytes need exactly 32 characters. A shorter, longer or
    // empty text fails before any digit is read.
    if (text.size() != key.size() * 2)
        return std::nullopt;
    for (size_t i = 0; i < key.size(); ++i) {
        const int high = HexDigitValue(text[2 * i]);
        const int low = HexDigitValue(text[2 * i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        // The first digit of a pair is the high nibble. With digit values 10 and 7, the pair gives
        // 10 * 16 + 7 = 167.
        key[i] = static_cast<uint8_t>(high * 16 + low);
    }
    return key;
}

ScriptKeys ScriptKeys::FromEnvironment()
{
    ScriptKeys keys;
    keys.defaultKey = KeyFromVariable(kDefaultKeyVariable);
    keys.alternateKey = KeyFromVariable(kAlternateKeyVariable);
    return keys;
}
