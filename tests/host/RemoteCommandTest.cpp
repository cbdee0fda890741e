// SPDX-License-Identifier: LGPL-2.1-or-later
#include "RemoteCommand.h"

#include <gtest/gtest.h>

namespace {

// Command words are read without regard to case ("pause", "BigStep"), while `Describe` always
// gives the upper-case form. STEP and BIGSTEP map to the Skip types, and unused numbers stay 0.
TEST(RemoteCommand, ReadsEveryCommandOfTheVocabulary)
{
    struct Case {
        const char* words;
        RemoteCommand::Type type;
        int first, second;
        const char* described;
    } cases[] = {
        {"PLAY", RemoteCommand::Type::Play, 0, 0, "PLAY"},
        {"pause", RemoteCommand::Type::Pause, 0, 0, "PAUSE"},
        {"STEP", RemoteCommand::Type::Skip, 0, 0, "STEP"},
        {"BACK", RemoteCommand::Type::Back, 0, 0, "BACK"},
        {"BigStep", RemoteCommand::Type::BigSkip, 0, 0, "BIGSTEP"},
        {"BIGBACK", RemoteCommand::Type::BigBack, 0, 0, "BIGBACK"},
        {"VOL 40", RemoteCommand::Type::Volume, 40, 0, "VOL 40"},
        {"KEY 1114114", RemoteCommand::Type::Key, 1114114, 0, "KEY 1114114"},
        {"CLICK 10,20", RemoteCommand::Type::Click, 10, 20, "CLICK 10 20"},
        {"MOVE 5 6", RemoteCommand::Type::Move, 5, 6, "MOVE 5 6"},
        {"EXT 3", RemoteCommand::Type::Extension, 3, 0, "EXT 3"},
    };
    for (const Case& c : cases) {
        std::string error;
        const std::optional<RemoteCommand> command = RemoteCommand::Parse(c.words, &error);
        ASSERT_TRUE(command) << c.words << ": " << error;
        EXPECT_EQ(command->type, c.type) << c.words;
        EXPECT_EQ(command->first, c.first) << c.words;
        EXPECT_EQ(command->second, c.second) << c.words;
        EXPECT_EQ(command->Describe(), c.described);
    }
}

// The text word is kept as given, percent escapes and commas undecoded, and a flag word of "1"
// reads as true.
TEST(RemoteCommand, TextKeepsItsEncodedWordsAndFlag)
{
    std::string error;
    const std::optional<RemoteCommand> command = RemoteCommand::Parse("TEXT a%20b,c onText 1", &error);
    ASSERT_TRUE(command) << error;
    EXPECT_EQ(command->text, "a%20b,c");
    EXPECT_EQ(command->callback, "onText");
    EXPECT_TRUE(command->flag);
}

TEST(RemoteCommand, RefusesWhatItCannotSend)
{
    // Refused: an empty line, an unknown word, VOL without a number, with a non-number or with an
    // extra number, CLICK with one number, a KEY too large for the field, TEXT without its
    // callback, and a flag that is not a number.
    for (const char* words : {"", "JUMP", "VOL", "VOL loud", "VOL 1 2", "CLICK 10", "KEY 99999999999",
                              "TEXT onlytext", "TEXT a b maybe"}) {
        std::string error;
        EXPECT_FALSE(RemoteCommand::Parse(words, &error)) << words;
        EXPECT_FALSE(error.empty()) << words;
    }
}

} // namespace
