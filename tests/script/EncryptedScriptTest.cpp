// SPDX-License-Identifier: LGPL-2.1-or-later
#include "Base64.h"
#include "EncryptedScript.h"
#include "ScriptCipher.h"

#include <gtest/gtest.h>

namespace {

using namespace script_cipher;

TEST(EncryptedScript, DefaultAndAlternateKeysDecipherWholeGroups)
{
    // The script is shorter than the 48-byte area, so it ends inside the third 16-byte group and
    // the zero bytes after it end the text.
    const std::string script = "kestu.x = 1; // enough text for three groups..";
    const auto area = Bytes(script, 48);
    const auto plainDefault = encrypted_script::Decipher(EncryptedFile(EncipherArea(area, kDefaultKey)), BothKeys());
    EXPECT_EQ(plainDefault.script, script);
    // The alternate-key case also needs WithSelector on the enciphered area, so one BothKeys set
    // deciphers either kind of file.
    const auto plainAlternate =
        encrypted_script::Decipher(EncryptedFile(WithSelector(EncipherArea(area, kAlternateKey))), BothKeys());
    EXPECT_EQ(plainAlternate.script, script);
}

TEST(EncryptedScript, PartialLastGroupIsDecipheredOnlyWhenBothHalvesFit)
{
    // 16 + 12 bytes: the second group's halves both lie inside the area.
    const std::string twelve = "abcdefghijklmnopqrstuvwxyz01";
    // All 28 characters fill the area exactly, so the expected script is the whole string with no
    // zero byte to end it.
    EXPECT_EQ(encrypted_script::Decipher(EncryptedFile(EncipherArea(Bytes(twelve, 28), kDefaultKey)), BothKeys())
                  .script,
              twelve);
    // 16 + 4 bytes: the last four bytes are not enciphered and pass unchanged.
    auto area = EncipherArea(Bytes("0123456789abcdef", 16), kDefaultKey);
    // These bytes are appended after enciphering, so they sit in the file as plain text and must
    // come back as they were.
    for (char c : std::string("WXYZ"))
        area.push_back(static_cast<uint8_t>(c));
    EXPECT_EQ(encrypted_script::Decipher(EncryptedFile(area), BothKeys()).script, "0123456789abcdefWXYZ");
}

TEST(EncryptedScript, TextEndsAtTheFirstZeroByte)
{
    // The expectation relies on Bytes filling the rest of the 32-byte area with zeros: "first;" is
    // followed by a zero, so "second;" at offset 20 is never reached.
    auto area = Bytes("first;", 32);
    std::copy_n("second;", 7, area.begin() + 20);
    EXPECT_EQ(encrypted_script::Decipher(EncryptedFile(EncipherArea(area, kDefaultKey)), BothKeys()).script,
              "first;");
}

TEST(EncryptedScript, TrailingLineBreakStillDecodesInFull)
{
    const std::string script = "var trailing = 'line break';";
    const auto area = Bytes(script, 32);
    // The "\r\n" after the encoded body must not shorten or break the decoded area.
    EXPECT_EQ(
        encrypted_script::Decipher(EncryptedFile(EncipherArea(area, kDefaultKey), "\r\n"), BothKeys()).script,
        script);
}

TEST(EncryptedScript, MarkerAloneIsAnEmptyScript)
{
    // The marker check is case-sensitive and needs the whole marker, so an uppercase copy or one
    // missing its last character does not count.
    EXPECT_TRUE(encrypted_script::HasMarker("0xq7ra"));
    EXPECT_FALSE(encrypted_script::HasMarker("0XQ7RA..."));
    EXPECT_FALSE(encrypted_script::HasMarker("0xq7r"));
    EXPECT_EQ(encrypted_script::Decipher("0xq7ra", BothKeys()).script, "");
    // A body shorter than the marker still gives an empty script rather than a failure.
    EXPECT_EQ(encrypted_script::Decipher("0x", BothKeys()).script, "") << "a body shorter than the marker";
}

TEST(EncryptedScript, MissingKeyFailsWithAClearMessage)
{
    ScriptKeys onlyDefault;
    onlyDefault.defaultKey = kDefaultKey;
    // Only the default key is set while the file asks for the alternate one, so deciphering fails
    // with an empty script.
    const auto result = encrypted_script::Decipher(
        EncryptedFile(WithSelector(EncipherArea(Bytes("x", 16), kAlternateKey))), onlyDefault);
    EXPECT_EQ(result.script, "");
    // The error must name the environment variable that would supply the missing key.
    EXPECT_NE(result.error.find("KESTU_SCRIPT_KEY_ALT"), std::string::npos) << result.error;
}

TEST(ScriptKeys, ParseOnlyThirtyTwoHexDigits)
{
    // Mixed-case hex digits are accepted, while a short string or one with non-hex characters
    // yields no key.
    EXPECT_EQ(ScriptKeys::ParseHex("0102030405060708090a0B0c0d0e0f10"), kDefaultKey);
    EXPECT_FALSE(ScriptKeys::ParseHex("0102"));
    EXPECT_FALSE(ScriptKeys::ParseHex("zz02030405060708090a0b0c0d0e0f10"));
}

TEST(Base64, SizeRuleForgivesTrailingJunkAndExtraFill)
{
    // As the cases show, each four-character group counts as three bytes, less one for each '='
    // fill character; a short group counts as whole and trailing line breaks are ignored, so "QUJ"
    // gives 3 and "Q===" gives 3 - 3 = 0.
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
    // Spaces and line breaks inside the text are skipped, so "QUJD" and "QQ==" decode to "ABC" and
    // "A" back to back.
    EXPECT_TRUE(base64::Decode("QU JD\nQQ==", out, sizeof out));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 4), "ABCA");

    uint8_t partial[8] = {};
    // '*' is not a base64 character, so decoding fails, yet the group decoded before it stays in
    // the buffer.
    EXPECT_FALSE(base64::Decode("QUJD*UJD", partial, sizeof partial));
    // The zero-filled buffer ends this string after the three decoded bytes.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(partial)), "ABC");

    uint8_t small[2] = {};
    // Three bytes do not fit in two, so the call fails after writing only what fits.
    EXPECT_FALSE(base64::Decode("QUJD", small, sizeof small)) << "never writes past the capacity";
    EXPECT_EQ(std::string(reinterpret_cast<char*>(small), 2), "AB");
}

} // namespace
