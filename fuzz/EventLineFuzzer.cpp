// SPDX-License-Identifier: LGPL-2.1-or-later
// The client's event parser, fed any line that fits its buffer; then what
// the player would send for the parsed event must parse back to it.
#include "FuzzCheck.h"
#include "Protocol.h"

#include <cctype>
#include <cstdint>

using namespace protocol;

namespace {

// A parsed string field fits the client's 1024-byte field buffer and is one
// word.
bool IsField(const std::string& text)
{
    if (text.size() > kMaxStringField)
        return false;
    for (unsigned char c : text)
        if (std::isspace(c))
            return false;
    return true;
}

bool IsFlag(EventType type)
{
    return type == EventType::CanPause || type == EventType::CanSkip || type == EventType::CanSetVolume;
}

// The fields travel space-separated, so an empty one lets the next field
// slide into its place; the round trip holds when none is empty.
bool HasEmptyStringField(const Event& event)
{
    switch (event.type) {
    case EventType::ExtOn:
    case EventType::Notify:
    case EventType::GetText:
        return event.first.empty() || event.last.empty();
    default:
        return false;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string line = fuzz_check::FirstLine(data, size, kEventBufferSize - 1);
    const Event parsed = ParseEvent(line.c_str());
    FUZZ_CHECK(IsField(parsed.first) && IsField(parsed.last));
    if (parsed.type == EventType::Unknown)
        return 0;

    const std::string text = FormatEvent(parsed);
    // With the line feed the player's put-line adds, the line fits the
    // client's buffer; only the start event carries a line feed of its own.
    FUZZ_CHECK(text.size() + 1 < kEventBufferSize);
    const size_t lineFeed = text.find('\n');
    FUZZ_CHECK(lineFeed == std::string::npos || (parsed.type == EventType::Start && lineFeed == text.size() - 1));

    if (HasEmptyStringField(parsed))
        return 0;
    const Event back = ParseEvent(text.c_str());
    FUZZ_CHECK(back.type == parsed.type);
    if (IsFlag(parsed.type))
        FUZZ_CHECK(back.value == (parsed.value != 0 ? 1 : 0));
    else
        FUZZ_CHECK(back.value == parsed.value);
    FUZZ_CHECK(back.second == parsed.second);
    FUZZ_CHECK(back.first == parsed.first);
    FUZZ_CHECK(back.last == parsed.last);
    return 0;
}
