// SPDX-License-Identifier: LGPL-2.1-or-later
// The player's start-up arguments, one per input line as main receives them:
// split into name and value, percent-decoded and recorded. Decoding never
// grows a value and removes exactly two bytes per %XX escape; encoding and
// decoding give the text back; the later of two arguments with one name wins.
#include "FuzzCheck.h"
#include "ProgramArguments.h"
#include "StartupParameters.h"
#include "UrlCoding.h"
#include "UrlText.h"

#include <cctype>
#include <cstdint>
#include <map>
#include <vector>

namespace {

// Each line up to its first NUL: arguments are C strings.
std::vector<std::string> Arguments(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> arguments;
    size_t start = 0;
    // Using <= yields a final argument after a trailing line feed: "a\n" gives "a" and "", and
    // empty input gives one empty argument.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        // c_str() cuts at the first NUL, so "a\0b" becomes "a".
        arguments.push_back(text.substr(start, end - start).c_str());
        start = end + 1;
    }
    return arguments;
}

size_t CountEscapes(const std::string& text)
{
    size_t escapes = 0;
    // Escapes are counted without overlap: "%41%4" counts 1, and "%%41" counts 1, at offset 1.
    for (size_t i = 0; i + 2 < text.size(); ++i) {
        if (text[i] == '%' && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            ++escapes;
            i += 2;
        }
    }
    return escapes;
}

bool IsUnreservedOrEscape(unsigned char c)
{
    return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '%';
}

void CheckSplit(const std::string& argument, const ProgramArgument& split)
{
    const size_t equals = argument.find('=');
    // An argument with no '=' or starting with '=' (including the empty one) is malformed and kept
    // whole under the name "dummy".
    FUZZ_CHECK(split.malformed == (equals == std::string::npos || equals == 0));
    if (split.malformed) {
        FUZZ_CHECK(split.name == "dummy" && split.value == argument);
        return;
    }
    FUZZ_CHECK(!split.name.empty() && split.name.find('=') == std::string::npos);
    // Otherwise the split is at the first '=': "a=b=c" gives name "a" and value "b=c".
    FUZZ_CHECK(split.name + "=" + split.value == argument);
}

void CheckCoding(const std::string& raw)
{
    std::string decoded;
    // Decoding must succeed for any text, stray '%' included; for example "%41b" decodes to 4 - 2
    // * 1 = 2 bytes.
    FUZZ_CHECK(URLDecode(raw, decoded));
    FUZZ_CHECK(decoded.size() <= raw.size());
    FUZZ_CHECK(decoded.size() == raw.size() - 2 * CountEscapes(raw));
    const std::string encoded = URLEncode(raw);
    for (unsigned char c : encoded)
        FUZZ_CHECK(IsUnreservedOrEscape(c));
    std::string roundTrip;
    FUZZ_CHECK(URLDecode(encoded, roundTrip) && roundTrip == raw);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartupParameters parameters;
    std::map<std::string, std::string> latest;
    for (const std::string& argument : Arguments(data, size)) {
        const ProgramArgument split = SplitProgramArgument(argument.c_str());
        CheckSplit(argument, split);
        CheckCoding(split.value);
        parameters.Record(split.name, split.value);
        // Map assignment keeps the later of two values for one name, mirroring what Record must
        // do.
        URLDecode(split.value, latest[split.name]);
    }

    const std::map<std::string, std::string> values = parameters.Values();
    for (const auto& named : latest) {
        // type and src are checked on their own below.
        if (named.first == "type" || named.first == "src")
            continue;
        FUZZ_CHECK(values.count(named.first) == 1 && values.at(named.first) == named.second);
    }
    // values.at throws unless Values() holds a type entry even when no type argument was given.
    FUZZ_CHECK(values.at("type") == parameters.Type());
    if (latest.count("type"))
        FUZZ_CHECK(parameters.Type() == latest.at("type"));
    FUZZ_CHECK(parameters.Source().has_value() == (values.count("src") == 1));
    if (parameters.Source())
        FUZZ_CHECK(values.at("src") == *parameters.Source());
    // A cookie may only appear after a ks-cookie argument; otherwise latest.at throws.
    if (const auto cookie = parameters.Cookie())
        FUZZ_CHECK(*cookie == latest.at("ks-cookie"));
    if (parameters.FrameSize() != 0)
        FUZZ_CHECK(latest.count("ms") == 1);
    return 0;
}
