#include "Base64.h"
#include "EncryptedScript.h"

#include <gtest/gtest.h>

#include <glib.h>
#include <nettle/blowfish.h>
#include <vector>

namespace {

const ScriptKeys::Key kDefaultKey = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
const ScriptKeys::Key kAlternateKey = {0xA0, 0xB1, 0xC2, 0xD3, 0xE4, 0xF5, 0x06, 0x17,
                                       0x28, 0x39, 0x4A, 0x5B, 0x6C, 0x7D, 0x8E, 0x9F};

ScriptKeys BothKeys()
{
    ScriptKeys keys;
    keys.defaultKey = kDefaultKey;
    keys.alternateKey = kAlternateKey;
    return keys;
}

// Enciphers an area the way the script tool does: each 16-byte group holds a
// Blowfish block's halves little-endian at 0 and 8; the bytes at 4 and 12
// stay plain.
std::vector<uint8_t> EncipherArea(std::vector<uint8_t> area, const ScriptKeys::Key& key)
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

std::string EncryptedFile(const std::vector<uint8_t>& decoded, const std::string& trailer = "")
{
    gchar* text = g_base64_encode(decoded.data(), decoded.size());
    std::string file = std::string("0xq7ra") + text + trailer;
    g_free(text);
    return file;
}

std::vector<uint8_t> Bytes(const std::string& text, size_t length)
{
    std::vector<uint8_t> bytes(length, 0);
    std::copy(text.begin(), text.begin() + std::min(text.size(), length), bytes.begin());
    return bytes;
}

std::vector<uint8_t> WithSelector(std::vector<uint8_t> area)
{
    area.insert(area.begin(), {0x00, 0x01});
    return area;
}

TEST(EncryptedScript, DefaultAndAlternateKeysDecipherWholeGroups)
{
    const std::string script = "kestu.x = 1; // enough text for three groups..";
    const auto area = Bytes(script, 48);
    const auto plainDefault = encrypted_script::Decipher(EncryptedFile(EncipherArea(area, kDefaultKey)), BothKeys());
    EXPECT_EQ(plainDefault.script, script);
    const auto plainAlternate =
        encrypted_script::Decipher(EncryptedFile(WithSelector(EncipherArea(area, kAlternateKey))), BothKeys());
    EXPECT_EQ(plainAlternate.script, script);
}

TEST(EncryptedScript, PartialLastGroupIsDecipheredOnlyWhenBothHalvesFit)
{
    // 16 + 12 bytes: the second group's halves both lie inside the area.
    const std::string twelve = "abcdefghijklmnopqrstuvwxyz01";
    EXPECT_EQ(encrypted_script::Decipher(EncryptedFile(EncipherArea(Bytes(twelve, 28), kDefaultKey)), BothKeys())
                  .script,
              twelve);
    // 16 + 4 bytes: the last four bytes are not enciphered and pass unchanged.
    auto area = EncipherArea(Bytes("0123456789abcdef", 16), kDefaultKey);
    for (char c : std::string("WXYZ"))
        area.push_back(static_cast<uint8_t>(c));
    EXPECT_EQ(encrypted_script::Decipher(EncryptedFile(area), BothKeys()).script, "0123456789abcdefWXYZ");
}

TEST(EncryptedScript, TextEndsAtTheFirstZeroByte)
{
    auto area = Bytes("first;", 32);
    std::copy_n("second;", 7, area.begin() + 20);
    EXPECT_EQ(encrypted_script::Decipher(EncryptedFile(EncipherArea(area, kDefaultKey)), BothKeys()).script,
              "first;");
}

TEST(EncryptedScript, TrailingLineBreakStillDecodesInFull)
{
    const std::string script = "var trailing = 'line break';";
    const auto area = Bytes(script, 32);
    EXPECT_EQ(
        encrypted_script::Decipher(EncryptedFile(EncipherArea(area, kDefaultKey), "\r\n"), BothKeys()).script,
        script);
}

TEST(EncryptedScript, MarkerAloneIsAnEmptyScript)
{
    EXPECT_TRUE(encrypted_script::HasMarker("0xq7ra"));
    EXPECT_FALSE(encrypted_script::HasMarker("0XQ7RA..."));
    EXPECT_FALSE(encrypted_script::HasMarker("0xq7r"));
    EXPECT_EQ(encrypted_script::Decipher("0xq7ra", BothKeys()).script, "");
}

TEST(EncryptedScript, MissingKeyFailsWithAClearMessage)
{
    ScriptKeys onlyDefault;
    onlyDefault.defaultKey = kDefaultKey;
    const auto result = encrypted_script::Decipher(
        EncryptedFile(WithSelector(EncipherArea(Bytes("x", 16), kAlternateKey))), onlyDefault);
    EXPECT_EQ(result.script, "");
    EXPECT_NE(result.error.find("KESTU_SCRIPT_KEY_ALT"), std::string::npos) << result.error;
}

TEST(ScriptKeys, ParseOnlyThirtyTwoHexDigits)
{
    EXPECT_EQ(ScriptKeys::ParseHex("0102030405060708090a0B0c0d0e0f10"), kDefaultKey);
    EXPECT_FALSE(ScriptKeys::ParseHex("0102"));
    EXPECT_FALSE(ScriptKeys::ParseHex("zz02030405060708090a0b0c0d0e0f10"));
}

TEST(Base64, SizeRuleForgivesTrailingJunkAndExtraFill)
{
    const std::pair<const char*, size_t> cases[] = {
        {"QUJD", 3}, {"QUI=", 2}, {"QQ==", 1}, {"QUJD\n", 3}, {"QUJD\r\n\n", 3},
        {"QUJ", 3},  {"Q===", 0}, {"", 0},     {"QUJDQUJD", 6},
    };
    for (const auto& c : cases)
        EXPECT_EQ(base64::DecodedSize(c.first), c.second) << c.first;
}

TEST(Base64, DecoderKeepsWhatItDecodedBeforeAnError)
{
    uint8_t out[8] = {};
    EXPECT_TRUE(base64::Decode("QU JD\nQQ==", out, sizeof out));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 4), "ABCA");

    uint8_t partial[8] = {};
    EXPECT_FALSE(base64::Decode("QUJD*UJD", partial, sizeof partial));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(partial)), "ABC");

    uint8_t small[2] = {};
    EXPECT_FALSE(base64::Decode("QUJD", small, sizeof small)) << "never writes past the capacity";
    EXPECT_EQ(std::string(reinterpret_cast<char*>(small), 2), "AB");
}

} // namespace
