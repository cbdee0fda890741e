// SPDX-License-Identifier: LGPL-2.1-or-later
#include "Protocol.h"

#include <gtest/gtest.h>

#include <vector>

using namespace protocol;

namespace {

Command MakeCommand(CommandType type, int32_t value = 0, int32_t y = 0)
{
    Command command;
    command.type = type;
    command.value = value;
    command.y = y;
    return command;
}

Command MakeText(const std::string& text, const std::string& callback, int flag)
{
    Command command;
    command.type = CommandType::Text;
    command.text = text;
    command.callback = callback;
    command.flag = flag;
    return command;
}

TEST(Commands, LeaveAsExactBytes)
{
    // Negative values go out in their unsigned 32-bit form, so -1 becomes 4294967295. CLICK and
    // MOVE join x and y with a comma, and TEXT puts '@' before the text, even when the text is
    // empty.
    const std::pair<Command, const char*> cases[] = {
        {MakeCommand(CommandType::Stop), "STOP\n"},
        {MakeCommand(CommandType::Key, 13), "KEY 13\n"},
        {MakeCommand(CommandType::Key, -1), "KEY 4294967295\n"},
        {MakeCommand(CommandType::Click, 10, 20), "CLICK 10,20\n"},
        {MakeCommand(CommandType::Move, 0, 719), "MOVE 0,719\n"},
        {MakeCommand(CommandType::Step, 1), "STEP 1\n"},
        {MakeCommand(CommandType::BigStep, 0), "BIGSTEP 0\n"},
        {MakeCommand(CommandType::Pause), "PAUSE\n"},
        {MakeCommand(CommandType::Play), "PLAY\n"},
        {MakeCommand(CommandType::Volume, 80), "VOL 80\n"},
        {MakeCommand(CommandType::Ext, 3), "EXT 3\n"},
        {MakeCommand(CommandType::Ping), "PING\n"},
        {MakeText("hello%20world", "onText", 1), "TEXT @hello%20world onText 1\n"},
        {MakeText("", "cb", 0), "TEXT @ cb 0\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatCommand(c.first), c.second);
}

TEST(Commands, PlayerParsesFieldsFromFixedOffsets)
{
    // The parser needs the exact spelling, so CLICK and MOVE without the comma are Unknown. A bad
    // or missing number keeps the type and reads as 0, as with "VOL x" and a bare "KEY".
    // 4294967295 wraps to -1.
    struct Case {
        const char* line;
        CommandType type;
        int32_t value, y;
    } cases[] = {
        {"STOP", CommandType::Stop, 0, 0},
        {"KEY 4294967295", CommandType::Key, -1, 0},
        {"KEY 1114112", CommandType::Key, 1114112, 0},
        {"CLICK 10,20", CommandType::Click, 10, 20},
        {"CLICK 10 20", CommandType::Unknown, 0, 0},
        {"MOVE 5,6", CommandType::Move, 5, 6},
        {"MOVE 5 6", CommandType::Unknown, 0, 0},
        {"STEP 1", CommandType::Step, 1, 0},
        {"BIGSTEP 0", CommandType::BigStep, 0, 0},
        {"PAUSE", CommandType::Pause, 0, 0},
        {"PLAY", CommandType::Play, 0, 0},
        {"VOL 55", CommandType::Volume, 55, 0},
        {"VOL x", CommandType::Volume, 0, 0},
        {"EXT 2", CommandType::Ext, 2, 0},
        {"KEY", CommandType::Key, 0, 0},
        {"PING", CommandType::Ping, 0, 0},
        {"HELLO", CommandType::Unknown, 0, 0},
        {"", CommandType::Unknown, 0, 0},
    };
    for (const Case& c : cases) {
        const Command command = ParseCommand(c.line);
        EXPECT_EQ(command.type, c.type) << c.line;
        EXPECT_EQ(command.value, c.value) << c.line;
        EXPECT_EQ(command.y, c.y) << c.line;
    }
}

TEST(Commands, TextReplyFieldsAreLimitedTo1023Bytes)
{
    const std::string longText(1500, 'a');
    // Both fields are 1500 bytes, far past what fits, so the formatted line is held to at most
    // 2047 bytes including its newline.
    const std::string line = FormatCommand(MakeText(longText, std::string(1500, 'b'), 1));
    EXPECT_LE(line.size(), 2047u);
    // The newline is stripped first, as a line reader would hand the line over.
    const Command parsed = ParseCommand(line.substr(0, line.size() - 1).c_str());
    EXPECT_EQ(parsed.type, CommandType::Text);
    EXPECT_EQ(parsed.text.size(), kMaxStringField) << "\"@\" and 1022 bytes of text";
    // The callback gets what is left. 2047 less 9 framing bytes ("TEXT ", the space after the
    // text, " 1" and the newline) less the 1023-byte text field leaves 1015.
    EXPECT_EQ(parsed.callback, std::string(2047 - 9 - kMaxStringField, 'b'));
    EXPECT_EQ(parsed.flag, 1);

    const Command empty = ParseCommand("TEXT @ cb 1");
    // The '@' marker stays in the parsed text, so empty text reads back as "@".
    EXPECT_EQ(empty.text, "@");
    EXPECT_EQ(empty.callback, "cb");
    EXPECT_EQ(empty.flag, 1);
}

Event MakeEvent(EventType type, int32_t value = 0, int32_t second = 0, std::string first = "",
                std::string last = "")
{
    Event event;
    event.type = type;
    event.value = value;
    event.second = second;
    event.first = first;
    event.last = last;
    return event;
}

TEST(Events, RoundTripThroughBothEnds)
{
    // Each case must format to exactly the text shown and parse back to the same fields. An End
    // with value 0 still formats as "END PLAYBACK 2" and parses back with value 0. START gains a
    // trailing newline, NOTIFY puts its number last, and TIME -1 goes out as 4294967295 and wraps
    // back.
    const std::pair<Event, const char*> cases[] = {
        {MakeEvent(EventType::End), "END PLAYBACK 2"},
        {MakeEvent(EventType::Start), "START PLAYBACK\n"},
        {MakeEvent(EventType::Paused), "PAUSED"},
        {MakeEvent(EventType::Resumed), "RESUMED"},
        {MakeEvent(EventType::Progress, -5), "PROGRESS -5"},
        {MakeEvent(EventType::Time, -1), "TIME 4294967295"},
        {MakeEvent(EventType::Duration, 3600), "DURATION 3600"},
        {MakeEvent(EventType::Config, 1280, 720), "CONFIG 1280 720"},
        {MakeEvent(EventType::ExtOn, 7, 0, "a%20b", "c"), "EXTON 7 a%20b c"},
        {MakeEvent(EventType::ExtOff, 7), "EXTOFF 7"},
        {MakeEvent(EventType::Notify, 3, 0, "t%20x", "u"), "NOTIFY t%20x u 3"},
        {MakeEvent(EventType::GetText, 0, 0, "prompt", "onAnswer"), "GETTEXT prompt onAnswer"},
        {MakeEvent(EventType::CanPause, 1), "CANPAUSE 1"},
        {MakeEvent(EventType::CanSkip, 0), "CANSKIP 0"},
        {MakeEvent(EventType::CanSetVolume, 1), "CANSETVOLUME 1"},
        {MakeEvent(EventType::Mode, 1), "MODE 1"},
    };
    for (const auto& c : cases) {
        const std::string text = FormatEvent(c.first);
        EXPECT_EQ(text, c.second);
        const Event parsed = ParseEvent(text.c_str());
        EXPECT_EQ(parsed.type, c.first.type) << text;
        EXPECT_EQ(parsed.value, c.first.value) << text;
        EXPECT_EQ(parsed.second, c.first.second) << text;
        EXPECT_EQ(parsed.first, c.first.first) << text;
        EXPECT_EQ(parsed.last, c.first.last) << text;
    }
}

TEST(Events, PrefixesDoNotSwallowEachOther)
{
    // EXTOFF is not taken for EXTON although both begin with EXT, while "ENDING" still parses as
    // End. An exec failure message is Unknown, and a non-numeric CONFIG size reads as 0.
    EXPECT_EQ(ParseEvent("EXTOFF 4").type, EventType::ExtOff);
    EXPECT_EQ(ParseEvent("EXTON 4 a b").type, EventType::ExtOn);
    EXPECT_EQ(ParseEvent("*********EXEC (./x) FAILED! <No such file>").type, EventType::Unknown);
    EXPECT_EQ(ParseEvent("ENDING").type, EventType::End);
    EXPECT_EQ(ParseEvent("CONFIG x y").value, 0);
}

TEST(Events, StringFieldsAtAndBeyondTheirLimit)
{
    const std::string atLimit(1023, 'a');
    const Event exact = ParseEvent(("NOTIFY " + atLimit + " " + atLimit + " 9").c_str());
    // A field of exactly 1023 bytes fits the limit and is kept whole.
    EXPECT_EQ(exact.first, atLimit);
    EXPECT_EQ(exact.last, atLimit);
    EXPECT_EQ(exact.value, 9);

    const std::string over(3000, 'b');
    const Event cut = ParseEvent(("GETTEXT " + over + " cb").c_str());
    EXPECT_EQ(cut.first.size(), kMaxStringField);
    // A 3000-byte field is cut to kMaxStringField, and its remainder is discarded rather than read
    // as the callback.
    EXPECT_EQ(cut.last, "cb") << "the rest of an over-long field must not spill into the next";

    // The player cuts its encoded fields but not the callback name.
    const std::string formatted = FormatEvent(MakeEvent(EventType::GetText, 0, 0, over, over));
    EXPECT_EQ(formatted, "GETTEXT " + std::string(1023, 'b') + " " + over);
}

TEST(Numbers, WrapTo32BitsAndReadJunkAsZero)
{
    // Numbers are read modulo 2^32 into int32_t, so 4294967295 becomes -1 while both int32 limits
    // stay as they are. Reading stops at the first non-digit, and text with no leading digits
    // gives 0.
    EXPECT_EQ(ParseNumber("4294967295"), -1);
    EXPECT_EQ(ParseNumber("-2147483648"), INT32_MIN);
    EXPECT_EQ(ParseNumber("2147483647"), INT32_MAX);
    EXPECT_EQ(ParseNumber("abc"), 0);
    EXPECT_EQ(ParseNumber(""), 0);
    EXPECT_EQ(ParseNumber("12abc"), 12);
}

// No text field may end its line and start another: the line would be a
// forged event (or command) at the other end.
TEST(Lines, ATextFieldWithAControlCharacterGivesNoLine)
{
    const std::string forged = "cb\nPAUSED\nEND PLAYBACK 0";
    const std::vector<Event> events = {
        MakeEvent(EventType::GetText, 0, 0, "Search", forged),
        MakeEvent(EventType::GetText, 0, 0, "Search\r", "cb"),
        MakeEvent(EventType::ExtOn, 1, 0, "a", std::string("b\0c", 3)),
        MakeEvent(EventType::Notify, 2, 0, "a\x7f", "b"),
    };
    for (const Event& event : events)
        EXPECT_EQ(FormatEvent(event), "") << event.first << " " << event.last;
    // FormatCommand follows the same rule for a TEXT command.
    EXPECT_EQ(FormatCommand(MakeText("@x", forged, 1)), "");
    EXPECT_EQ(FormatEvent(MakeEvent(EventType::GetText, 0, 0, "S%C3%B6k", "on\xc3\xb6")), "GETTEXT S%C3%B6k on\xc3\xb6")
        << "bytes past ASCII are no control characters";
}

} // namespace
