// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The text lines between client and player: commands on the player's
// standard input, status events on its standard output. Both ends format and
// parse them here, from the two tables in Protocol.cpp.
namespace protocol {

// Longest command line the player takes at once (a longer one is taken as
// several lines), and the client's event buffer.
constexpr size_t kMaxCommandLine = 4095;
constexpr size_t kEventBufferSize = 4096;
// Longest string field of an event or of the text reply.
constexpr size_t kMaxStringField = 1023;

enum class CommandType { Stop, Key, Click, Move, Step, BigStep, Pause, Play, Volume, Ext, Text, Ping, Unknown };

struct Command {
    CommandType type = CommandType::Unknown;
    // Key code, step direction (0/1), volume or extension number; x of a
    // pointer command.
    int32_t value = 0;
    // y of a pointer command.
    int32_t y = 0;
    // Text reply: the first field as sent ("@" followed by the URL-encoded
    // user text), the name of the script function, and the flag.
    std::string text;
    std::string callback;
    int32_t flag = 0;
};

// The command line with its line feed. Text fields longer than
// kMaxStringField are cut to it; a text field with a control character
// gives an empty text (no line).
std::string FormatCommand(const Command& command);
// Player side: the first table entry whose keyword starts the line, with its
// fields read from their fixed offsets. A pointer command without a comma is
// Unknown. line is one line without its line feed.
Command ParseCommand(const char* line);

enum class EventType {
    End, Start, Paused, Resumed, Progress, Time, Duration, Config, ExtOn, ExtOff,
    Notify, GetText, CanPause, CanSkip, CanSetVolume, Mode, Unknown
};

struct Event {
    EventType type = EventType::Unknown;
    // Numbers in the order of the line: the single value; width and height;
    // the extension id; the notification's number.
    int32_t value = 0;
    int32_t second = 0;
    // String fields in the order of the line, still URL-encoded.
    std::string first;
    std::string last;
};

// The event text as the player hands it to its put-line call (which adds
// the line feed). The start event's text already ends in a line feed. A
// text field with a control character gives an empty text: no text a
// script or a page supplies can end the line or start another.
std::string FormatEvent(const Event& event);
// Client side: the first table entry whose keyword starts the line. String
// fields longer than kMaxStringField are cut to it.
Event ParseEvent(const char* line);

// Decimal field as both ends read it: leading blanks, optional sign, digits,
// wrapped to 32 bits (so "4294967295" reads as -1); no digits read as 0.
int32_t ParseNumber(const char* text);

} // namespace protocol
