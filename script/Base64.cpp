// SPDX-License-Identifier: LGPL-2.1-or-later
#include "Base64.h"

#include <cctype>
#include <cstdio>

namespace base64 {
namespace {

bool IsAlphabet(char c)
{
    // Cast to unsigned char so bytes above 127 reach isalnum as valid arguments.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/';
}

int Value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    // Only reached for characters IsAlphabet accepted, so anything but '+' here is '/'.
    return c == '+' ? 62 : 63;
}

// Walks the significant characters of a text; past its end it reads '\0'.
class Reader {
public:
    explicit Reader(const std::string& text) : text(text) {}

    char Next()
    {
        // Blanks and line breaks are skipped wherever they stand in the text.
        while (position < text.size() && std::isspace(static_cast<unsigned char>(text[position])))
            ++position;
        return position < text.size() ? text[position++] : '\0';
    }
    // True when the text ends right here; blanks still ahead do not count
    // as its end.
    bool Exhausted() const { return position >= text.size(); }

private:
    const std::string& text;
    size_t position = 0;
};

bool ReportIllegal(char c)
{
    std::fprintf(stderr, "base 64 decode error: illegal character '%c'\n", c);
    return false;
}

bool ReportTruncated()
{
    std::fprintf(stderr, "base64 decode error: Truncated data\n");
    return false;
}

} // namespace

size_t DecodedSize(const std::string& text)
{
    size_t m = text.size();
    // Trailing characters that are neither alphabet nor '=' (line breaks) are not counted:
    // "QUJD\n" gives m = 4; blanks inside the text still count.
    while (m > 0 && !IsAlphabet(text[m - 1]) && text[m - 1] != '=')
        --m;
    if (m % 4 != 0) {
        std::fprintf(stderr, "base 64 decodeSize error: data size is not multiple of 4\n");
        // Rounds up to the next whole group: m = 6 gives 6.
        return (m / 4 + 1) * 3;
    }
    size_t fill = 0;
    while (fill < m && text[m - 1 - fill] == '=')
        ++fill;
    if (fill > 2) {
        std::fprintf(stderr, "base 64 decodeSize error: too many fill characters");
        // Excess fill is taken away in threes: "QUJD====" has m = 8 and fill = 4, so m becomes 5
        // and fill 1, giving 3 - 1 = 2.
        m -= (fill / 3) * 3;
        fill %= 3;
    }
    const size_t size = (m / 4) * 3;
    // "QUI=" has m = 4 and fill = 1, so 3 - 1 = 2 bytes.
    return size >= fill ? size - fill : 0;
}

bool Decode(const std::string& text, uint8_t* out, size_t capacity)
{
    Reader reader(text);
    size_t written = 0;
    for (;;) {
        const char c1 = reader.Next();
        const char c2 = reader.Next();
        // A group needs two real characters for its first byte, so fill in either of the first two
        // places is an error.
        if (c1 == '=' || c2 == '=') {
            std::fprintf(stderr, "base64 decode error: unexpected fill char -- offset read?\n");
            return false;
        }
        if (!IsAlphabet(c1))
            return ReportIllegal(c1);
        if (!IsAlphabet(c2))
            return ReportIllegal(c2);
        // Each byte checks the capacity first; returning false here keeps the bytes already
        // written.
        if (written == capacity)
            return false;
        // Six bits of c1 and the top two of c2: for "QU", (16 << 2) | (20 >> 4) = 65.
        out[written++] = static_cast<uint8_t>((Value(c1) << 2) | (Value(c2) >> 4));
        // A text ending after two characters with no fill is reported as truncated, with its first
        // byte already written.
        if (reader.Exhausted())
            return ReportTruncated();

        const char c3 = reader.Next();
        // Fill in the third place ends decoding successfully; the fourth character is not read.
        if (c3 == '=')
            return true;
        if (!IsAlphabet(c3))
            return ReportIllegal(c3);
        if (written == capacity)
            return false;
        // The mask drops the bits of c2 shifted past eight.
        out[written++] = static_cast<uint8_t>(((Value(c2) << 4) | (Value(c3) >> 2)) & 0xFF);
        if (reader.Exhausted())
            return ReportTruncated();

        const char c4 = reader.Next();
        if (c4 == '=')
            return true;
        if (!IsAlphabet(c4))
            return ReportIllegal(c4);
        if (written == capacity)
            return false;
        out[written++] = static_cast<uint8_t>(((Value(c3) << 6) | Value(c4)) & 0xFF);
        // Only a text ending exactly after a full group returns here; any characters left, blanks
        // included, start another group.
        if (reader.Exhausted())
            return true;
    }
}

} // namespace base64
