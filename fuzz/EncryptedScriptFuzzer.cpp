// SPDX-License-Identifier: LGPL-2.1-or-later
// The encrypted control-script decoder, fed any file body:
// - the Base64 decoder, given a buffer of exactly the size the size rule
//   names, never writes past it;
// - the input's bytes, Base64-encoded by another implementation (glib), with
//   or without line breaks, decode back to themselves;
// - deciphering with both test keys gives a text no longer than the cipher
//   area, whose plain (never enciphered) bytes pass unchanged; without keys
//   it fails with a message.
#include "Base64.h"
#include "EncryptedScript.h"
#include "FuzzCheck.h"

#include <cstdint>
#include <cstring>
#include <glib.h>
#include <memory>

namespace {

constexpr char kMarker[] = "0xq7ra";
constexpr size_t kGroupSize = 16;

// The seed corpus's encrypted samples were made with these two keys.
const ScriptKeys::Key kDefaultKey = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
const ScriptKeys::Key kAlternateKey = {0xA0, 0xB1, 0xC2, 0xD3, 0xE4, 0xF5, 0x06, 0x17,
                                       0x28, 0x39, 0x4A, 0x5B, 0x6C, 0x7D, 0x8E, 0x9F};

// Bytes at offsets 4-7 and 12-15 of a group are never enciphered, nor are the
// halves of a last group that does not hold both of them.
bool IsPlainByte(size_t offset, size_t areaLength)
{
    const size_t group = offset - offset % kGroupSize;
    const size_t inGroup = offset % kGroupSize;
    const bool inHalf = inGroup < 4 || (inGroup >= 8 && inGroup < 12);
    return !inHalf || group + 12 > areaLength;
}

void CheckDecipher(const std::string& text, const uint8_t* decoded, size_t size)
{
    ScriptKeys keys;
    keys.defaultKey = kDefaultKey;
    keys.alternateKey = kAlternateKey;
    const std::string body = kMarker + text;
    const auto result = encrypted_script::Decipher(body, keys);
    FUZZ_CHECK(result.error.empty());

    const bool selector = size >= 2 && decoded[0] == 0x00 && decoded[1] == 0x01;
    const uint8_t* area = decoded + (selector ? 2 : 0);
    const size_t areaLength = size - (selector ? 2 : 0);
    FUZZ_CHECK(result.script.size() <= areaLength);
    for (size_t i = 0; i < result.script.size(); ++i)
        if (IsPlainByte(i, areaLength))
            FUZZ_CHECK(static_cast<uint8_t>(result.script[i]) == area[i]);

    const auto keyless = encrypted_script::Decipher(body, ScriptKeys());
    FUZZ_CHECK(keyless.script.empty() && !keyless.error.empty());
}

// A text that ends in white space decodes in full but then reports the
// zero character it reads past its end, so only the bytes are compared.
void CheckDecodesTo(const std::string& text, const uint8_t* data, size_t size, bool endsClean)
{
    const size_t capacity = base64::DecodedSize(text);
    FUZZ_CHECK(capacity >= size);
    std::unique_ptr<uint8_t[]> out(new uint8_t[capacity]());
    const bool ok = base64::Decode(text, out.get(), capacity);
    FUZZ_CHECK(ok || !endsClean);
    FUZZ_CHECK(std::memcmp(out.get(), data, size) == 0);
}

std::string WithLineBreaks(const std::string& text, size_t every)
{
    std::string broken;
    for (size_t i = 0; i < text.size(); i += every)
        broken += text.substr(i, every) + "\n";
    return broken;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    if (encrypted_script::HasMarker(text))
        text.erase(0, sizeof kMarker - 1);

    // Exactly the named size, so that the sanitizer sees any write past it.
    const size_t capacity = base64::DecodedSize(text);
    std::unique_ptr<uint8_t[]> decoded(new uint8_t[capacity]());
    base64::Decode(text, decoded.get(), capacity);
    CheckDecipher(text, decoded.get(), capacity);

    // The empty text is reported as an illegal character at its end.
    if (size == 0)
        return 0;
    gchar* encoded = g_base64_encode(data, size);
    const std::string canonical = encoded;
    g_free(encoded);
    CheckDecodesTo(canonical, data, size, true);
    CheckDecodesTo(canonical + "\r\n", data, size, false);
    CheckDecodesTo(WithLineBreaks(canonical, 1 + size % 76), data, size, false);
    return 0;
}
