// SPDX-License-Identifier: LGPL-2.1-or-later
#include "EncryptedScript.h"

#include "Base64.h"

#include <cstring>
#include <nettle/blowfish.h>
#include <vector>

namespace encrypted_script {
namespace {

// Compared against the start of every body in HasMarker; its length leaves out the terminating
// zero of the literal.
constexpr char kMarker[] = "0xq7ra";
constexpr size_t kMarkerLength = sizeof kMarker - 1;
constexpr size_t kGroupSize = 16;

// The Blowfish routine reads each 32-bit half big-endian; the format stores
// them little-endian, so each half is reversed around the call.
void DecipherGroup(const blowfish_ctx& cipher, uint8_t* group)
{
    // block takes group bytes 3..0 and then 11..8, so each half is reversed; bytes 4..7 and 12..15
    // are not touched, and decryption runs in place on block.
    uint8_t block[8];
    for (int i = 0; i < 4; ++i) {
        block[i] = group[3 - i];
        block[4 + i] = group[8 + 3 - i];
    }
    blowfish_decrypt(&cipher, sizeof block, block, block);
    for (int i = 0; i < 4; ++i) {
        group[3 - i] = block[i];
        group[8 + 3 - i] = block[4 + i];
    }
}

bool HasAlternateKeySelector(const std::vector<uint8_t>& decoded, size_t size)
{
    // Checking size first keeps the test on decoded bytes: when size is below 2, the bytes read
    // could be the zero padding.
    return size >= 2 && decoded[0] == 0x00 && decoded[1] == 0x01;
}

} // namespace

bool HasMarker(const std::string& body)
{
    return body.compare(0, kMarkerLength, kMarker) == 0;
}

Result Decipher(const std::string& body, const ScriptKeys& keys)
{
    const std::string text = body.size() > kMarkerLength ? body.substr(kMarkerLength) : std::string();
    const size_t size = base64::DecodedSize(text);
    std::vector<uint8_t> decoded(size + 1, 0);
    base64::Decode(text, decoded.data(), size);

    const bool alternate = HasAlternateKeySelector(decoded, size);
    const auto& key = alternate ? keys.alternateKey : keys.defaultKey;
    // An absent key gives no script and an error naming the variable the key would come from.
    if (!key)
        return {std::string(), std::string("no ") + (alternate ? "alternate" : "default") +
                                   " script key is configured (" +
                                   (alternate ? ScriptKeys::kAlternateKeyVariable : ScriptKeys::kDefaultKeyVariable) +
                                   ")"};

    uint8_t* area = decoded.data() + (alternate ? 2 : 0);
    const size_t areaLength = size - (alternate ? 2 : 0);
    blowfish_ctx cipher;
    blowfish128_set_key(&cipher, key->data());
    // A group is deciphered only when its second half, bytes 8..11, lies inside the area. With
    // areaLength 28, groups start at 0 and 16 (16 + 12 = 28). With 27, only the group at 0 is
    // deciphered and the tail stays as decoded.
    for (size_t i = 0; i + 12 <= areaLength; i += kGroupSize)
        DecipherGroup(cipher, area + i);

    // The buffer's last byte is always zero, so the text ends inside it.
    return {std::string(reinterpret_cast<const char*>(area)), std::string()};
}

} // namespace encrypted_script
