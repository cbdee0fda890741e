// SPDX-License-Identifier: LGPL-2.1-or-later
#include "PlayerHost.h"
#include "PrivateParams.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

namespace {

// Asks the player for one parameter and returns its bracketed value. For example, the line
// "standin param src [x]" gives "[x]".
std::string ParamReport(PlayerHost& player, const std::string& name)
{
    std::string report;
    EXPECT_TRUE(player.Do("param " + name));
    player.Diagnostics().WaitForPrefix("standin param " + name + " [", kPatience, &report);
    return report.substr(std::string("standin param " + name + " ").size());
}

TEST(PlayerStartup, AnnouncesThePreloaderSizeThenStartsPlayback)
{
    PlayerOptions options;
    // Fills the frame buffer with 0xab beforehand, so any byte the player clears reads 0.
    options.fillPixels = 0xab;
    PlayerHost player(options);
    ASSERT_TRUE(player.WaitForStart());

    std::vector<std::string> events = player.Events().Lines();
    const auto config = std::find(events.begin(), events.end(), "CONFIG 640 360");
    const auto start = std::find(events.begin(), events.end(), "START PLAYBACK");
    ASSERT_NE(config, events.end());
    // The preloader size must be announced before playback starts.
    EXPECT_LT(config, start);
    EXPECT_TRUE(player.Events().WaitForLine("", kPatience)) << "the start event's own line feed";
    EXPECT_TRUE(player.Diagnostics().WaitForLine("START PLAYBACK", kPatience));

    // 640 × 360 pixels at four bytes each gives 921600 bytes. Index 921599 is the last cleared
    // byte, and 921600 must still hold the fill.
    const size_t cleared = 640 * 360 * 4;
    EXPECT_EQ(player.Pixels()[0], 0);
    EXPECT_EQ(player.Pixels()[cleared - 1], 0);
    EXPECT_EQ(player.Pixels()[cleared], 0xab) << "only width × height × 4 bytes are cleared";
}

TEST(PlayerStartup, ParametersArePercentDecodedAndKeptByName)
{
    PlayerOptions options;
    // The two "dup" entries show the later value replacing the earlier one, and "%zz" shows an
    // invalid escape kept as it was written.
    options.params = {{"src", "http%3A%2F%2Fexample.com%2Fa%20b"}, {"dup", "1"}, {"dup", "2"}, {"empty", ""},
                      {"bad", "%zz"}};
    // Raw arguments split at the first '=', so "x==y" names x with the value "=y". "noequals" is
    // kept under the name "dummy".
    options.rawArguments = {"x==y", "=leading", "noequals"};
    PlayerHost player(options);
    ASSERT_TRUE(player.WaitForStart());

    // Names never given answer empty brackets, except "type", which defaults to text/html.
    const std::pair<const char*, const char*> expected[] = {
        {"src", "[http://example.com/a b]"},
        {"dup", "[2]"},
        {"empty", "[]"},
        {"bad", "[%zz]"},
        {"x", "[=y]"},
        {"dummy", "[noequals]"},
        {"type", "[text/html]"},
        {"never-given", "[]"},
    };
    for (const auto& param : expected)
        EXPECT_EQ(ParamReport(player, param.first), param.second) << param.first;

    const std::vector<std::string> events = player.Events().Lines();
    // Exactly two of the inputs must produce an error event, not one per odd argument.
    EXPECT_EQ(std::count(events.begin(), events.end(), "ERROR in parameters"), 2);
}

TEST(PlayerStartup, SourceIsTheSameAsSrc)
{
    PlayerOptions options;
    options.params = {{"source", "http://example.com/clip"}, {"type", "video/mp4"}};
    PlayerHost player(options);
    ASSERT_TRUE(player.WaitForStart());
    // A value given only as "source" is answered under "src".
    EXPECT_EQ(ParamReport(player, "src"), "[http://example.com/clip]");
    EXPECT_EQ(ParamReport(player, "type"), "[video/mp4]");
}

TEST(PlayerStartup, PrivateParametersComeAfterTheCommandLineAndAreNotPassedOn)
{
    PlayerOptions options;
    options.params = {{"ks-cookie", "public"}};
    // The environment variable carries encoded private parameters. Its ks-cookie replaces the
    // "public" value from the command line.
    options.environment = {{kPrivateParamsVariable, EncodePrivateParams({{"ks-cookie", "a=1; b=2"}})}};
    PlayerHost player(options);
    ASSERT_TRUE(player.WaitForStart());
    EXPECT_EQ(ParamReport(player, "ks-cookie"), "[a=1; b=2]");
    // After start, the variable must be gone from the player's own environment, so programs it
    // launches do not inherit the private values.
    ASSERT_TRUE(player.Do(std::string("env ") + kPrivateParamsVariable));
    EXPECT_TRUE(player.Diagnostics().WaitForLine(std::string("standin env ") + kPrivateParamsVariable + " unset",
                                                 kPatience));
}

struct IdleCase {
    const char* why;
    std::vector<std::string> omit;
    std::vector<std::pair<std::string, std::string>> params;
};

// Without a frame buffer the player never starts playing, yet it ends as
// soon as its host closes the command pipe.
TEST(PlayerStartup, WithoutAFrameBufferThePlayerIdlesUntilItsInputEnds)
{
    // Each case leaves out one of the sem, mm and ms arguments, or gives a value that cannot set
    // up the frame buffer: a semaphore key with nothing behind it, or a size larger than the file.
    const IdleCase cases[] = {
        {"no sem", {"sem"}, {}},
        {"no mm", {"mm"}, {}},
        {"no ms", {"ms"}, {}},
        {"no semaphore of that key", {"sem"}, {{"sem", "2147483000"}}},
        {"a file shorter than the size given", {"ms"}, {{"ms", "20000000"}}},
    };
    for (const IdleCase& c : cases) {
        PlayerOptions options;
        options.omit = c.omit;
        options.params = c.params;
        options.standIn = false;
        PlayerHost player(options);
        // Closing the input is the only signal the player gets. It must then exit with status 0
        // and never emit an event containing START.
        player.CloseInput();
        int status = -1;
        ASSERT_TRUE(player.WaitForExit(kPatience, &status)) << c.why;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.why;
        ASSERT_TRUE(player.Events().WaitForEnd(kPatience));
        for (const std::string& event : player.Events().Lines())
            EXPECT_EQ(event.find("START"), std::string::npos) << c.why << ": " << event;
    }
}

} // namespace
