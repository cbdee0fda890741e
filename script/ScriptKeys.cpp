#include "ScriptKeys.h"

#include <cstdlib>

namespace {

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::optional<ScriptKeys::Key> KeyFromVariable(const char* name)
{
    const char* value = std::getenv(name);
    return value ? ScriptKeys::ParseHex(value) : std::nullopt;
}

} // namespace

std::optional<ScriptKeys::Key> ScriptKeys::ParseHex(const std::string& text)
{
    Key key;
    if (text.size() != key.size() * 2)
        return std::nullopt;
    for (size_t i = 0; i < key.size(); ++i) {
        const int high = HexDigit(text[2 * i]);
        const int low = HexDigit(text[2 * i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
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
