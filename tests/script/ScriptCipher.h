// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "ScriptKeys.h"

#include <glib.h>
#include <nettle/blowfish.h>

#include <algorithm>
#include <string>
#include <vector>

// Test fixtures in the encrypted control-script format, made the way the
// enciphering tool makes them.
namespace script_cipher {

inline const ScriptKeys::Key kDefaultKey = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
inline const ScriptKeys::Key kAlternateKey = {0xA0, 0xB1, 0xC2, 0xD3, 0xE4, 0xF5, 0x06, 0x17,
                                       0x28, 0x39, 0x4A, 0x5B, 0x6C, 0x7D, 0x8E, 0x9F};

inline ScriptKeys BothKeys()
{
    ScriptKeys keys;
    keys.defaultKey = kDefaultKey;
    keys.alternateKey = kAlternateKey;
    return keys;
}

// Enciphers an area the way the script tool does: each 16-byte group holds a
// Blowfish block's halves little-endian at 0 and 8; the bytes at 4 and 12
// stay plain.
inline std::vector<uint8_t> EncipherArea(std::vector<uint8_t> area, const ScriptKeys::Key& key)
{
    blowfish_ctx cipher;
    blowfish128_set_key(&cipher, key.data());
    for (size_t i = 0; i + 12 <= area.size(); i += 16) {
        uint8_t block[8];
        for (int b = 0; b < 4; ++b) {
            block[b] = area[i + 3 - b];
            block[4 + b] = area[i + 8 + 3 - b];
        }
        blowfish_encrypt(&cipher, 8, block, block);
        for (int b = 0; b < 4; ++b) {
            area[i + 3 - b] = block[b];
            area[i + 8 + 3 - b] = block[4 + b];
        }
    }
    return area;
}

inline std::string EncryptedFile(const std::vector<uint8_t>& decoded, const std::string& trailer = "")
{
    gchar* text = g_base64_encode(decoded.data(), decoded.size());
    std::string file = std::string("0xq7ra") + text + trailer;
    g_free(text);
    return file;
}

inline std::vector<uint8_t> Bytes(const std::string& text, size_t length)
{
    std::vector<uint8_t> bytes(length, 0);
    std::copy(text.begin(), text.begin() + std::min(text.size(), length), bytes.begin());
    return bytes;
}

inline std::vector<uint8_t> WithSelector(std::vector<uint8_t> area)
{
    area.insert(area.begin(), {0x00, 0x01});
    return area;
}

// The hex form of a key, as the key settings take it.
inline std::string Hex(const ScriptKeys::Key& key)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (uint8_t byte : key) {
        hex += digits[byte >> 4];
        hex += digits[byte & 15];
    }
    return hex;
}

} // namespace script_cipher
