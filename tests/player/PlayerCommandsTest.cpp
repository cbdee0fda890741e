// SPDX-License-Identifier: LGPL-2.1-or-later
#include "CommandOutcome.h"
#include "PlayerHost.h"

#include <gtest/gtest.h>

namespace {

// Each test gets a player of its own, started with KESTU_TRACE_COMMANDS set to 1 in its
// environment. SetUp stops the test before its body if the player never reports its start, so no
// test body runs against a player that is not up.
class PlayerCommands : public ::testing::Test {
protected:
    PlayerCommands() : player(Options()) {}

    static PlayerOptions Options()
    {
        PlayerOptions options;
        options.environment = {{"KESTU_TRACE_COMMANDS", "1"}};
        return options;
    }

    void SetUp() override { ASSERT_TRUE(player.WaitForStart()); }

    // Sends the command and returns what the player did with it.
    std::string Execute(const std::string& command)
    {
        player.Send(command);
        return Outcome(command);
    }

    // This only reads the outcome and sends nothing. It is for commands that went out through
    // SendRaw, where one write may carry many lines or half a line.
    std::string Outcome(const std::string& command) { return outcomes.Of(command); }

    // This collects every diagnostics line of the form "standin <window> <report>" and keeps the
    // report part. The cut at 9 plus the window name skips "standin ", the name and the space
    // after it. For example, "standin shown key-down 13" with window "shown" gives 9 + 5 = 14,
    // which leaves "key-down 13".
    std::vector<std::string> StandInReports(const std::string& window)
    {
        std::vector<std::string> reports;
        for (const std::string& line : player.Diagnostics().Lines())
            if (line.rfind("standin " + window + " ", 0) == 0)
                reports.push_back(line.substr(9 + window.size()));
        return reports;
    }

    PlayerHost player;
    // This must stay declared after player. Members are built in declaration order, so player has
    // to exist before this reads its Diagnostics().
    CommandOutcome outcomes{player.Diagnostics()};
};

TEST_F(PlayerCommands, KeysAndPointerInputReachOnlyTheActiveWindow)
{
    // The idle window is created first, and only the later one is marked active. The empty "idle"
    // reports at the end show that input goes by the active flag and not by which window came
    // last.
    ASSERT_TRUE(player.Do("window idle 0 0 100 100"));
    ASSERT_TRUE(player.Do("window shown 40 30 320 240 active"));
    EXPECT_EQ(Execute("KEY 13"), "KeyDown, KeyUp");
    EXPECT_EQ(Execute("CLICK 10,20"), "MouseDown, MouseUp");
    // Coordinates must be joined by a comma. The same click with a space between the numbers is
    // not acted on at all.
    EXPECT_EQ(Execute("CLICK 10 20"), "nothing");
    EXPECT_EQ(Execute("MOVE 5,6"), "MouseMove");
    EXPECT_EQ(Execute("MOVE 5 6"), "nothing");
    ASSERT_TRUE(player.Do("mouse"));

    const std::vector<std::string> expected = {"key-down 13", "key-up 13", "release 10 20", "press 10 20",
                                               "release 10 20", "motion 5 6"};
    EXPECT_EQ(StandInReports("shown"), expected);
    EXPECT_TRUE(StandInReports("idle").empty());
    // The shown window sits at 40,30. The move to 5,6 inside it is therefore reported as 40 + 5
    // and 30 + 6, which gives 45,36.
    EXPECT_TRUE(player.Diagnostics().WaitForLine("standin mouse 45 36", kPatience))
        << "the pointer position is kept in page coordinates";
}

TEST_F(PlayerCommands, WindowInputWithoutAnActiveWindowIsDropped)
{
    ASSERT_TRUE(player.Do("window idle 0 0 100 100"));
    for (const char* command : {"KEY 13", "CLICK 1,2", "MOVE 1,2"})
        EXPECT_EQ(Execute(command), "no active window") << command;
    EXPECT_TRUE(StandInReports("idle").empty());
}

TEST_F(PlayerCommands, NavigationCommandsFollowTheMode)
{
    struct Case {
        const char* command;
        const char* normal;
        const char* browsing;
    } cases[] = {
        {"STEP 1", "JSStep(back)", "JSLeft"},
        {"STEP 0", "JSStep(forward)", "JSRight"},
        {"BIGSTEP 1", "JSBigStep(back)", "JSDown"},
        {"BIGSTEP 0", "JSBigStep(forward)", "JSUp"},
        {"PAUSE", "JSPause", "JSBack"},
        {"PLAY", "JSPlay", "JSEnter"},
        {"VOL 40", "JSVolume(40)", "JSVolume(40)"},
        {"EXT 3", "JSActivateExt(3)", "JSActivateExt(3)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Execute(c.command), c.normal) << c.command;

    // The test waits for the player's own "MODE 1" event before going on. Without that wait, the
    // first browser-mode command could race the mode change.
    ASSERT_TRUE(player.Do("mode 1"));
    EXPECT_TRUE(player.Events().WaitForLine("MODE 1", kPatience));
    for (const Case& c : cases)
        EXPECT_EQ(Execute(c.command), c.browsing) << c.command << " in browser mode";

    ASSERT_TRUE(player.Do("mode 2"));
    EXPECT_TRUE(player.Events().WaitForLine("MODE 2", kPatience));
    EXPECT_EQ(Execute("PAUSE"), "JSPause") << "any mode but 1 leaves browser mode";
}

// The leading '@' is removed after percent-decoding. So "%40%40x" decodes to "@@x" and comes out
// as "@x". Only the flag 1 gives true, so 0 and 2 both give false. A line without the callback and
// flag fields does nothing.
TEST_F(PlayerCommands, TextRepliesAreDecodedWithoutTheirPrefix)
{
    // 1500 characters go in, and the test expects the callback to receive only the first 1022 of
    // them.
    const std::string longText(1500, 'a');
    struct Case {
        std::string command;
        std::string call;
    } cases[] = {
        {"TEXT @hello%20world onText 1", "JSActivateKeyboardCallback(onText, \"hello world\", true)"},
        {"TEXT @ onEmpty 1", "JSActivateKeyboardCallback(onEmpty, \"\", true)"},
        {"TEXT %40%40x cb 0", "JSActivateKeyboardCallback(cb, \"@x\", false)"},
        {"TEXT @abc cb 2", "JSActivateKeyboardCallback(cb, \"abc\", false)"},
        {"TEXT @" + longText + " cb 1",
         "JSActivateKeyboardCallback(cb, \"" + std::string(1022, 'a') + "\", true)"},
        {"TEXT @abc", "nothing"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Execute(c.command), c.call) << c.command.substr(0, 40);
}

TEST_F(PlayerCommands, LinesSentTogetherRunWholeAndInOrder)
{
    std::string burst;
    for (int i = 0; i < 300; ++i)
        burst += "VOL " + std::to_string(i) + "\n";
    // This line is 5 + 5000 = 5005 characters. The player takes the first 4095 as one line, and
    // the number at its start still counts despite the trailing letters. The remaining 910
    // characters become a separate line that does nothing.
    const std::string overLong = "VOL 7" + std::string(5000, 'x');
    // "P" ends this write and "LAY\n" starts the next one. The test expects the two pieces to join
    // into one PLAY command, which runs after every earlier line.
    player.SendRaw(burst + overLong + "\nP");
    player.SendRaw("LAY\n");

    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(Outcome("VOL " + std::to_string(i)), "JSVolume(" + std::to_string(i) + ")") << i;
    EXPECT_EQ(Outcome(overLong.substr(0, 4095)), "JSVolume(7)");
    EXPECT_EQ(Outcome(overLong.substr(4095)), "nothing") << "the rest of an over-long line is a line of its own";
    EXPECT_EQ(Outcome("PLAY"), "JSPlay");
}

} // namespace
