// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

// The two 16-byte keys of encrypted control scripts. They are settings, never
// built in: each comes from an environment variable holding 32 hex digits.
// Any thread: read from the environment, then plain data.
struct ScriptKeys {
    static constexpr const char* kDefaultKeyVariable = "KESTU_SCRIPT_KEY";
    static constexpr const char* kAlternateKeyVariable = "KESTU_SCRIPT_KEY_ALT";

    using Key = std::array<uint8_t, 16>;
    std::optional<Key> defaultKey;
    std::optional<Key> alternateKey;

    static ScriptKeys FromEnvironment();
    // 32 hex digits; nothing for any other text.
    static std::optional<Key> ParseHex(const std::string& text);
};
