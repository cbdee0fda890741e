// SPDX-License-Identifier: LGPL-2.1-or-later
#include "UrlCoding.h"
#include "UrlText.h"

#include <gtest/gtest.h>

namespace {

// GetDomain keeps the host without its port. A host of three or more labels loses only its first
// label but keeps the dot before the rest. One or two labels stay whole. Input without a host part
// gives "unknown".
TEST(UrlText, GetDomain)
{
    const std::pair<const char*, const char*> cases[] = {
        {"http://www.example.com:8080/watch?v=1", ".example.com"},
        {"http://example.com/watch", "example.com"},
        {"http://a.b.example.co.uk/", ".b.example.co.uk"},
        {"https://localhost/", "localhost"},
        {"no-slash-at-all", "unknown"},
        {"", "unknown"},
        {"file:///tmp/x.html", "tmp"},
    };
    // The input is streamed into the failure message, so a failing case names itself.
    for (const auto& c : cases)
        EXPECT_EQ(url_text::GetDomain(c.first), c.second) << c.first;
}

TEST(UrlText, SiteName)
{
    // SiteName drops a leading www, the port and the last label, so both example hosts give
    // videosite.
    const std::pair<const char*, const char*> cases[] = {
        {"http://www.videosite.com/v/1", "videosite"},
        {"http://videosite.com/v/1", "videosite"},
        {"http://localhost:8000/", "localhost"},
        {"nothing", "unknown"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(url_text::SiteName(c.first), c.second) << c.first;
}

TEST(UrlText, TokenizeDropsEmptyTokens)
{
    // Runs of separators and a trailing separator give no empty tokens.
    EXPECT_EQ(url_text::Tokenize(";;one;;;two;", ";"), (std::vector<std::string>{"one", "two"}));
    // The second argument is a set of separator characters, so a space and a tab each split.
    EXPECT_EQ(url_text::Tokenize("a \t b", " \t"), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(url_text::Tokenize(";;;", ";").empty());
    EXPECT_TRUE(url_text::Tokenize("", ";").empty());
}

TEST(UrlCoding, PercentEncodingRoundTrip)
{
    // Only the unreserved characters ~ - _ . and alphanumerics pass through. A space becomes %20,
    // not +, and hex digits are upper case.
    EXPECT_EQ(URLEncode("a b/c~d-e_f.g"), "a%20b%2Fc~d-e_f.g");
    std::string decoded;
    // A + stays a plus sign. The malformed %zz and the cut-off %4 pass through literally and do
    // not fail the decode.
    ASSERT_TRUE(URLDecode("a%20b+c%2F%zz%4", decoded));
    EXPECT_EQ(decoded, "a b+c/%zz%4");
    // The four bytes include a NUL and 0xff, so the round trip works on the string's length, not
    // up to the first NUL.
    const std::string binary("x\0y\xff", 4);
    ASSERT_TRUE(URLDecode(URLEncode(binary), decoded));
    EXPECT_EQ(decoded, binary);
}

} // namespace
