// SPDX-License-Identifier: LGPL-2.1-or-later
#include "Protocol.h"

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace protocol {
namespace {

std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Printf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    // The length is measured on a copy of the argument list because vsnprintf consumes the list it
    // reads; the second call writes the text and its terminating NUL.
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // A negative length, from an encoding error, gives an empty text.
    std::string text(length > 0 ? length : 0, '\0');
    std::vsnprintf(&text[0], text.size() + 1, format, args);
    va_end(args);
    return text;
}


// What follows a command keyword.
enum class CommandShape { None, Number, Point, Text };

struct CommandEntry {
    CommandType type;
    const char* keyword;
    CommandShape shape;
};

// In the order the player tests them.
constexpr CommandEntry kCommands[] = {
    {CommandType::Stop, "STOP", CommandShape::None},
    {CommandType::Key, "KEY", CommandShape::Number},
    {CommandType::Click, "CLICK", CommandShape::Point},
    {CommandType::Move, "MOVE", CommandShape::Point},
    {CommandType::Step, "STEP", CommandShape::Number},
    {CommandType::BigStep, "BIGSTEP", CommandShape::Number},
    {CommandType::Pause, "PAUSE", CommandShape::None},
    {CommandType::Play, "PLAY", CommandShape::None},
    {CommandType::Volume, "VOL", CommandShape::Number},
    {CommandType::Ext, "EXT", CommandShape::Number},
    {CommandType::Text, "TEXT", CommandShape::Text},
    {CommandType::Ping, "PING", CommandShape::None},
};

// What follows an event keyword, in the order of the line.
enum class EventShape { Fixed, Signed, Unsigned, Flag, Size, IdTextText, TextTextNumber, TextText };

struct EventEntry {
    EventType type;
    const char* keyword;
    EventShape shape;
    // The whole text of an event without fields.
    const char* fixedText;
};

// In the order the client tests them: where one keyword begins another, the
// longer one never matches the shorter test ("EXTOFF" is not "EXTON").
constexpr EventEntry kEvents[] = {
    {EventType::End, "END", EventShape::Fixed, "END PLAYBACK 2"},
    {EventType::Start, "START", EventShape::Fixed, "START PLAYBACK\n"},
    {EventType::Paused, "PAUSED", EventShape::Fixed, "PAUSED"},
    {EventType::Resumed, "RESUMED", EventShape::Fixed, "RESUMED"},
    {EventType::Progress, "PROGRESS", EventShape::Signed, nullptr},
    {EventType::Time, "TIME", EventShape::Unsigned, nullptr},
    {EventType::Duration, "DURATION", EventShape::Unsigned, nullptr},
    {EventType::Config, "CONFIG", EventShape::Size, nullptr},
    {EventType::ExtOn, "EXTON", EventShape::IdTextText, nullptr},
    {EventType::ExtOff, "EXTOFF", EventShape::Unsigned, nullptr},
    {EventType::Notify, "NOTIFY", EventShape::TextTextNumber, nullptr},
    {EventType::GetText, "GETTEXT", EventShape::TextText, nullptr},
    {EventType::CanPause, "CANPAUSE", EventShape::Flag, nullptr},
    {EventType::CanSkip, "CANSKIP", EventShape::Flag, nullptr},
    {EventType::CanSetVolume, "CANSETVOLUME", EventShape::Flag, nullptr},
    {EventType::Mode, "MODE", EventShape::Signed, nullptr},
};

bool StartsWith(const char* line, const char* keyword)
{
    // Only a prefix is compared, so "STOPPED" matches STOP, and the first table entry that matches
    // wins.
    return std::strncmp(line, keyword, std::strlen(keyword)) == 0;
}

// The text at offset, or an empty text when the line is shorter.
const char* FieldAt(const char* line, size_t offset)
{
    const size_t length = std::strlen(line);
    // The offset skips the keyword and one separator. For a bare "KEY" the offset 4 is past the
    // end, and the empty text returned makes ParseNumber give 0.
    return offset <= length ? line + offset : line + length;
}

std::string Cut(const std::string& text, size_t limit = kMaxStringField)
{
    return text.size() > limit ? text.substr(0, limit) : text;
}

// A control character in a text field could end the line early and start a
// forged one.
bool StaysOnItsLine(const std::string& text)
{
    // Bytes below 0x20, line feed and carriage return among them, are refused, and so is DEL.
    // Bytes from 0x80 up pass, because the cast keeps them out of char's negative range.
    return std::none_of(text.begin(), text.end(), [](char c) {
        const unsigned char byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7f;
    });
}

// The text reply's line is at most kMaxTextReplyLine bytes with its line feed:
// "TEXT @" + text + " " + callback + " " + flag + "\n".
constexpr size_t kMaxTextReplyLine = 2047;

std::string FormatTextReply(const char* keyword, const Command& command)
{
    const std::string text = Cut(command.text, kMaxStringField - 1);
    // The fixed part counts the keyword, a space, '@', the text, two spaces, the flag digit and
    // the line feed. With "TEXT" and a 10-character text it is 20, which leaves the callback at
    // most 2027 bytes within the 2047-byte line.
    const size_t fixed = std::strlen(keyword) + 1 + 1 + text.size() + 1 + 1 + 1 + 1;
    const std::string callback = Cut(command.callback, std::min(kMaxStringField, kMaxTextReplyLine - fixed));
    return Printf("%s @%s %s %d\n", keyword, text.c_str(), callback.c_str(), command.flag ? 1 : 0);
}

// Reads fields the way a scanf "%s" / "%d" list does: blanks are skipped,
// a string is the run of non-blank characters (cut to kMaxStringField), a
// number must start with a sign or digit. Reading stops at the first field
// that is missing or not a number, leaving it and the rest untouched.
class FieldReader {
public:
    explicit FieldReader(const char* text) : cursor(text) {}

    bool ReadString(std::string& out)
    {
        SkipBlanks();
        const char* start = cursor;
        while (*cursor && !std::isspace(static_cast<unsigned char>(*cursor)))
            ++cursor;
        if (cursor == start)
            return Fail();
        out = Cut(std::string(start, cursor));
        return ok;
    }

    bool ReadNumber(int32_t& out)
    {
        SkipBlanks();
        // The sign is skipped only to find the first digit. ParseNumber then reads from the
        // cursor, sign included, so " -12 7" gives -12 and leaves the cursor before " 7".
        const char* digits = cursor + ((*cursor == '-' || *cursor == '+') ? 1 : 0);
        if (!ok || !std::isdigit(static_cast<unsigned char>(*digits)))
            return Fail();
        out = ParseNumber(cursor);
        cursor = digits;
        while (std::isdigit(static_cast<unsigned char>(*cursor)))
            ++cursor;
        return ok;
    }

private:
    void SkipBlanks()
    {
        while (std::isspace(static_cast<unsigned char>(*cursor)))
            ++cursor;
    }
    bool Fail()
    {
        ok = false;
        return false;
    }

    const char* cursor;
    // Once false, ok stays false: ReadNumber refuses to read, and ReadString returns it, so any
    // read after a failure reports failure.
    bool ok = true;
};

} // namespace

int32_t ParseNumber(const char* text)
{
    while (std::isspace(static_cast<unsigned char>(*text)))
        ++text;
    const bool negative = *text == '-';
    if (*text == '-' || *text == '+')
        ++text;
    // With no digits after the optional sign, the value stays 0.
    uint64_t value = 0;
    while (std::isdigit(static_cast<unsigned char>(*text)))
        value = value * 10 + static_cast<uint64_t>(*text++ - '0');
    if (negative)
        value = ~value + 1;
    return static_cast<int32_t>(static_cast<uint32_t>(value));
}

std::string FormatCommand(const Command& command)
{
    for (const CommandEntry& entry : kCommands) {
        if (entry.type != command.type)
            continue;
        // A control character in either text refuses the whole command, whatever its shape; a type
        // with no table entry also gives an empty text.
        if (!StaysOnItsLine(command.text) || !StaysOnItsLine(command.callback))
            return std::string();
        switch (entry.shape) {
        case CommandShape::None:
            return Printf("%s\n", entry.keyword);
        case CommandShape::Number:
            // Numbers go out unsigned, so a value of -1 is written as "KEY 4294967295", which
            // ParseNumber reads back as -1.
            return Printf("%s %" PRIu32 "\n", entry.keyword, static_cast<uint32_t>(command.value));
        case CommandShape::Point:
            // A point is written as "CLICK 10,20", with x and y joined by a comma and no blank.
            return Printf("%s %" PRIu32 ",%" PRIu32 "\n", entry.keyword, static_cast<uint32_t>(command.value),
                          static_cast<uint32_t>(command.y));
        case CommandShape::Text:
            return FormatTextReply(entry.keyword, command);
        }
    }
    return std::string();
}

Command ParseCommand(const char* line)
{
    Command command;
    for (const CommandEntry& entry : kCommands) {
        if (!StartsWith(line, entry.keyword))
            continue;
        const size_t offset = std::strlen(entry.keyword) + 1;
        switch (entry.shape) {
        case CommandShape::None:
            break;
        case CommandShape::Number:
            command.value = ParseNumber(FieldAt(line, offset));
            break;
        case CommandShape::Point: {
            // The comma is searched from the line's start. Without one, the command keeps its
            // default type, as if no keyword had matched.
            const char* comma = std::strchr(line, ',');
            if (!comma)
                return command;
            // ParseNumber stops at the comma, so "CLICK 10,20" gives value 10 and y 20.
            command.value = ParseNumber(FieldAt(line, offset));
            command.y = ParseNumber(comma + 1);
            break;
        }
        case CommandShape::Text: {
            FieldReader reader(FieldAt(line, offset));
            // Fields are read in order until one is missing. Those not read keep their defaults,
            // and the type is set either way.
            reader.ReadString(command.text) && reader.ReadString(command.callback) &&
                reader.ReadNumber(command.flag);
            break;
        }
        }
        command.type = entry.type;
        return command;
    }
    // A line that matches no keyword leaves the command default-constructed.
    return command;
}

std::string FormatEvent(const Event& event)
{
    for (const EventEntry& entry : kEvents) {
        if (entry.type != event.type)
            continue;
        // As with commands, a control character in either text makes the result empty.
        if (!StaysOnItsLine(event.first) || !StaysOnItsLine(event.last))
            return std::string();
        switch (entry.shape) {
        case EventShape::Fixed:
            return entry.fixedText;
        case EventShape::Signed:
            return Printf("%s %" PRId32, entry.keyword, event.value);
        case EventShape::Unsigned:
            // The value's bits go out as uint32_t, and ParseEvent turns them back into the same
            // int32_t through ParseNumber's wrap.
            return Printf("%s %" PRIu32, entry.keyword, static_cast<uint32_t>(event.value));
        case EventShape::Flag:
            // Any nonzero value goes out as 1.
            return Printf("%s %d", entry.keyword, event.value ? 1 : 0);
        case EventShape::Size:
            return Printf("%s %" PRId32 " %" PRId32, entry.keyword, event.value, event.second);
        case EventShape::IdTextText:
            // This gives, for example, "EXTON 3 name label", with both texts cut to
            // kMaxStringField.
            return Printf("%s %" PRId32 " %s %s", entry.keyword, event.value, Cut(event.first).c_str(),
                          Cut(event.last).c_str());
        case EventShape::TextTextNumber:
            return Printf("%s %s %s %" PRId32, entry.keyword, Cut(event.first).c_str(), Cut(event.last).c_str(),
                          event.value);
        case EventShape::TextText:
            // The callback name travels uncut.
            return Printf("%s %s %s", entry.keyword, Cut(event.first).c_str(), event.last.c_str());
        }
    }
    return std::string();
}

Event ParseEvent(const char* line)
{
    Event event;
    for (const EventEntry& entry : kEvents) {
        if (!StartsWith(line, entry.keyword))
            continue;
        FieldReader reader(FieldAt(line, std::strlen(entry.keyword) + 1));
        switch (entry.shape) {
        case EventShape::Fixed:
            break;
        case EventShape::Signed:
        case EventShape::Unsigned:
        case EventShape::Flag:
            // These three shapes read one number with ParseNumber, which needs no FieldReader and
            // gives 0 when the field is missing.
            event.value = ParseNumber(FieldAt(line, std::strlen(entry.keyword) + 1));
            break;
        case EventShape::Size:
            // For "CONFIG 640 480", value is 640 and second is 480. With "CONFIG 640", second
            // keeps its default.
            reader.ReadNumber(event.value) && reader.ReadNumber(event.second);
            break;
        case EventShape::IdTextText:
            reader.ReadNumber(event.value) && reader.ReadString(event.first) && reader.ReadString(event.last);
            break;
        case EventShape::TextTextNumber:
            reader.ReadString(event.first) && reader.ReadString(event.last) && reader.ReadNumber(event.value);
            break;
        case EventShape::TextText:
            reader.ReadString(event.first) && reader.ReadString(event.last);
            break;
        }
        event.type = entry.type;
        return event;
    }
    // A line that matches no keyword gives a default-constructed event.
    return event;
}

} // namespace protocol
