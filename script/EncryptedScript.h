// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "ScriptKeys.h"

#include <string>

// Encrypted control scripts: the marker "0xq7ra", then Base64 text that
// decodes to an optional key selector (0x00 0x01: the alternate key) and a
// Blowfish-enciphered area in groups of 16 bytes (left half, 4 plain bytes,
// right half, 4 plain bytes; halves little-endian). The script is the
// deciphered area up to its first zero byte. Any thread: no state.
namespace encrypted_script {

bool HasMarker(const std::string& body);

struct Result {
    std::string script;
    // Set when the key the script needs is not configured.
    std::string error;
};

// Deciphers a body that starts with the marker.
Result Decipher(const std::string& body, const ScriptKeys& keys);

} // namespace encrypted_script
