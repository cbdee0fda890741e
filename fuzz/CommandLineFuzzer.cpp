// SPDX-License-Identifier: LGPL-2.1-or-later
// The player's command parser, fed any line; then what the client would send
// for the parsed command must parse back to the same command.
#include "FuzzCheck.h"
#include "Protocol.h"

#include <cstdint>

using namespace protocol;

namespace {

// "TEXT " + "@text" + " " + callback + " " + flag + "\n" at its longest, and
// its bytes besides the two string fields.
constexpr size_t kMaxTextReplyLine = 2047;
constexpr size_t kTextReplyFixedBytes = 9;
// Every other command line.
constexpr size_t kMaxShortCommandLine = 64;

bool IsPrefix(const std::string& part, const std::string& whole)
{
    return whole.compare(0, part.size(), part) == 0;
}

void CheckTextReply(const Command& parsed)
{
    // The client writes the "@" itself, and a reply without a callback name
    // is not one it sends: there the round trip is not meant to hold.
    if (parsed.text.empty() || parsed.text[0] != '@' || parsed.callback.empty())
        return;
    Command reply = parsed;
    reply.text = parsed.text.substr(1);
    const std::string line = FormatCommand(reply);
    FUZZ_CHECK(line.size() <= kMaxTextReplyLine);

    const Command back = ParseCommand(line.substr(0, line.size() - 1).c_str());
    FUZZ_CHECK(back.type == CommandType::Text);
    FUZZ_CHECK((back.flag != 0) == (parsed.flag != 0));
    // The fields are cut only where both would not fit in the line.
    FUZZ_CHECK(IsPrefix(back.text, parsed.text) && !back.text.empty());
    FUZZ_CHECK(IsPrefix(back.callback, parsed.callback) && !back.callback.empty());
    if (parsed.text.size() + parsed.callback.size() + kTextReplyFixedBytes <= kMaxTextReplyLine) {
        FUZZ_CHECK(back.text == parsed.text);
        FUZZ_CHECK(back.callback == parsed.callback);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string line = fuzz_check::FirstLine(data, size, kMaxCommandLine);
    const Command parsed = ParseCommand(line.c_str());
    FUZZ_CHECK(parsed.text.size() <= kMaxStringField && parsed.callback.size() <= kMaxStringField);
    if (parsed.type == CommandType::Unknown)
        return 0;

    if (parsed.type == CommandType::Text) {
        CheckTextReply(parsed);
        return 0;
    }
    const std::string formatted = FormatCommand(parsed);
    FUZZ_CHECK(formatted.size() <= kMaxShortCommandLine);
    FUZZ_CHECK(formatted.find('\n') == formatted.size() - 1);
    const Command back = ParseCommand(formatted.substr(0, formatted.size() - 1).c_str());
    FUZZ_CHECK(back.type == parsed.type);
    FUZZ_CHECK(back.value == parsed.value);
    FUZZ_CHECK(back.y == parsed.y);
    return 0;
}
