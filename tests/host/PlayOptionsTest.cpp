// SPDX-License-Identifier: LGPL-2.1-or-later
#include "PlayOptions.h"
#include "ViewOptions.h"

#include <gtest/gtest.h>

namespace {

// Builds the argument vector the way main receives it and hands it to the parser under test.
// `words` is taken by value, so the `char*` pointers into its strings stay valid for the whole
// `Parse` call.
template <class Options>
bool Parse(std::vector<std::string> words, Options* options, std::string* error)
{
    // The parsers read `argv[0]` as the program name, so the first real option must sit at index
    // 1.
    words.insert(words.begin(), "kestu-host");
    std::vector<char*> argv;
    // Each pointer aims into a string of the local copy; `words` is not resized after this, so no
    // pointer is left dangling.
    for (std::string& word : words)
        argv.push_back(&word[0]);
    return options->Parse(static_cast<int>(argv.size()), argv.data(), error);
}

// The actions are given out of order (5, 1.5, 3, 2, 4, 6) and must come out sorted by time. `MOVE
// 1 2` passed as one word still parses. The last loose word becomes the page.
TEST(PlayOptions, ATimelineTakesTheWordsEachActionNeedsInTimeOrder)
{
    PlayOptions options;
    std::string error;
    ASSERT_TRUE(Parse({"--at", "5", "CLICK", "10", "20", "--at", "1.5", "VOL", "40", "--at", "3", "snapshot",
                       "/tmp/a.png", "--at", "2", "PAUSE", "--at", "4", "TEXT", "hi", "onText", "1", "--at", "6",
                       "MOVE 1 2", "http://example.com/"},
                      &options, &error))
        << error;
    ASSERT_EQ(options.timeline.size(), 6u);
    // The entry at 3 seconds is a snapshot with no command, so its slot expects an empty
    // description.
    const char* expected[] = {"VOL 40", "PAUSE", "", "TEXT hi onText 1", "CLICK 10 20", "MOVE 1 2"};
    const double times[] = {1.5, 2, 3, 4, 5, 6};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_DOUBLE_EQ(options.timeline[i].at, times[i]);
        EXPECT_EQ(options.timeline[i].command ? options.timeline[i].command->Describe() : "", expected[i]);
    }
    // After sorting, the snapshot is third (times 1.5, 2, 3), so its file is checked at index 2.
    EXPECT_EQ(options.timeline[2].snapshot, "/tmp/a.png");
    EXPECT_EQ(options.page, "http://example.com/");
}

TEST(PlayOptions, ParametersKeepTheirOrderAndTheRestIsRead)
{
    PlayOptions options;
    std::string error;
    // Only the first '=' splits a parameter, so `ks-title=A = B` keeps "A = B" with its spaces and
    // second '=' as the value.
    ASSERT_TRUE(Parse({"--param", "ks-title=A = B", "--param", "ks-lang=en", "--seconds", "2.5", "--size", "800x600",
                       "--json", "--frames", "/tmp/f", "--script", "s.js", "--player-dir", "/p"},
                      &options, &error))
        << error;
    ASSERT_EQ(options.parameters.size(), 2u);
    EXPECT_EQ(options.parameters[0], std::make_pair(std::string("ks-title"), std::string("A = B")));
    EXPECT_EQ(options.parameters[1].first, "ks-lang");
    EXPECT_DOUBLE_EQ(options.seconds, 2.5);
    EXPECT_EQ(options.width, 800);
    EXPECT_EQ(options.height, 600);
    EXPECT_TRUE(options.json);
    EXPECT_EQ(options.framesFolder, "/tmp/f");
    EXPECT_EQ(options.script, "s.js");
    EXPECT_EQ(options.playerFolder, "/p");
}

TEST(PlayOptions, RefusesAWrongCommandLine)
{
    // Each line is refused for one reason: a time that is not a number, an unknown or incomplete
    // command, a negative duration, a parameter without '=', a size not shaped WxH, an unknown
    // option, two loose words, or an option missing its value.
    const std::vector<std::vector<std::string>> wrong = {
        {"--at", "soon", "PAUSE"}, {"--at", "3", "JUMP"},   {"--at", "3", "VOL"},   {"--seconds", "-1"},
        {"--param", "novalue"},    {"--size", "big"},       {"--frobnicate"},       {"a", "b"},
        {"--script"},
    };
    for (const auto& words : wrong) {
        PlayOptions options;
        std::string error;
        // `words[0]` is printed so a failure names the case.
        EXPECT_FALSE(Parse(words, &options, &error)) << words[0];
        EXPECT_FALSE(error.empty()) << words[0];
    }
}

// kestu-view reads the options every host program takes as kestu-play
// does, and its own.
TEST(ViewOptions, TakesTheSharedOptionsAndItsOwn)
{
    ViewOptions options;
    std::string error;
    ASSERT_TRUE(Parse({"--fullscreen", "--param", "ks-lang=en", "--seconds", "3", "--no-overlay", "--snapshot",
                       "/tmp/s.png", "--script", "s.js", "--player-dir", "/p", "page.html"},
                      &options, &error))
        << error;
    EXPECT_TRUE(options.fullscreen);
    EXPECT_FALSE(options.overlay);
    ASSERT_EQ(options.parameters.size(), 1u);
    EXPECT_EQ(options.parameters[0].second, "en");
    EXPECT_DOUBLE_EQ(options.seconds, 3);
    EXPECT_EQ(options.snapshot, "/tmp/s.png");
    EXPECT_EQ(options.script, "s.js");
    EXPECT_EQ(options.playerFolder, "/p");
    EXPECT_EQ(options.page, "page.html");
    // `--json` and `--screenshot` are refused by the view options even though the play options
    // accept `--json`. A bad duration and two pages are refused here too.
    for (const std::vector<std::string>& wrong :
         std::vector<std::vector<std::string>>{{"--json"}, {"--seconds", "x"}, {"a", "b"}, {"--screenshot"}}) {
        ViewOptions refused;
        EXPECT_FALSE(Parse(wrong, &refused, &error)) << wrong[0];
    }
}

} // namespace
