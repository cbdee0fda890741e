// SPDX-License-Identifier: LGPL-2.1-or-later
#include "RemoteCommand.h"

#include "flashclient.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>
#include <vector>

// Reads one line of remote-control text into a RemoteCommand, prints it back and hands it to the
// player through the flashclient Flash* calls. A single spelling table maps each upper-case name
// to a Type and to how many whole numbers follow it. Parse searches that table by name, Describe
// searches it by type, and SendTo switches on the type. TEXT is read apart from the table so that
// commas in its text survive.
const char* const kRemoteCommandHelp =
    "PLAY, PAUSE, STEP, BACK, BIGSTEP, BIGBACK, VOL n, KEY code, CLICK x y, MOVE x y, EXT n, "
    "TEXT url-encoded-text callback [0|1]";

namespace {

// numbers is the exact count of whole-number words that must follow the name.
struct Spelling {
    const char* name;
    RemoteCommand::Type type;
    int numbers;
};

// Each Type appears once, so NameOf's search finds exactly one name; the TEXT row serves NameOf,
// since Parse takes a leading TEXT word before it searches here.
constexpr Spelling kSpellings[] = {
    {"PLAY", RemoteCommand::Type::Play, 0},     {"PAUSE", RemoteCommand::Type::Pause, 0},
    {"STEP", RemoteCommand::Type::Skip, 0},     {"BACK", RemoteCommand::Type::Back, 0},
    {"BIGSTEP", RemoteCommand::Type::BigSkip, 0}, {"BIGBACK", RemoteCommand::Type::BigBack, 0},
    {"VOL", RemoteCommand::Type::Volume, 1},    {"KEY", RemoteCommand::Type::Key, 1},
    {"CLICK", RemoteCommand::Type::Click, 2},   {"MOVE", RemoteCommand::Type::Move, 2},
    {"EXT", RemoteCommand::Type::Extension, 1}, {"TEXT", RemoteCommand::Type::Text, 0},
};

std::string Upper(std::string text)
{
    // Each character goes through unsigned char so std::toupper never receives a negative value.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

// "10,20" counts as two words.
std::vector<std::string> Words(const std::string& text)
{
    // Commas become spaces before splitting, so "CLICK 10,20" gives the three words CLICK, 10 and
    // 20.
    std::string spaced = text;
    std::replace(spaced.begin(), spaced.end(), ',', ' ');
    std::istringstream stream(spaced);
    std::vector<std::string> words;
    for (std::string word; stream >> word;)
        words.push_back(word);
    return words;
}

bool ParseNumber(const std::string& word, int* value)
{
    char* end = nullptr;
    const long number = std::strtol(word.c_str(), &end, 10);
    // The whole word must be a base-10 number from -2147483647 to 2147483647; "12abc", "" and
    // "99999999999" are refused.
    if (word.empty() || *end != '\0' || number < -2147483647L || number > 2147483647L)
        return false;
    *value = static_cast<int>(number);
    return true;
}

const Spelling* Find(const std::string& name)
{
    for (const Spelling& spelling : kSpellings) {
        if (name == spelling.name)
            return &spelling;
    }
    return nullptr;
}

const char* NameOf(RemoteCommand::Type type)
{
    for (const Spelling& spelling : kSpellings) {
        if (spelling.type == type)
            return spelling.name;
    }
    return "?";
}

} // namespace

std::optional<RemoteCommand> RemoteCommand::Parse(const std::string& text, std::string* error)
{
    std::istringstream stream(text);
    std::string name;
    stream >> name;
    RemoteCommand command;
    // Only the first whitespace-separated word is compared, in any case, so "text" and "Text" are
    // taken too.
    if (Upper(name) == "TEXT") {
        // The text is URL-encoded already; commas in it stay.
        std::string flag, extra;
        // The text and the callback are single words each; reading a fourth word into extra is
        // what refuses a line with too many words.
        stream >> command.text >> command.callback >> flag >> extra;
        if (command.text.empty() || command.callback.empty() || (!flag.empty() && flag != "0" && flag != "1") ||
            !extra.empty()) {
            *error = "TEXT needs a URL-encoded text, a callback name and an optional 0 or 1";
            return std::nullopt;
        }
        command.type = Type::Text;
        // A missing flag means false.
        command.flag = flag == "1";
        return command;
    }
    const std::vector<std::string> words = Words(text);
    if (words.empty()) {
        *error = "empty command";
        return std::nullopt;
    }
    const Spelling* spelling = Find(Upper(words[0]));
    if (!spelling) {
        *error = "unknown command \"" + words[0] + "\" (known: " + kRemoteCommandHelp + ")";
        return std::nullopt;
    }
    // The word count must match exactly, so "VOL" and "VOL 5 6" both fail. first and second are
    // set only by a successful parse, e.g. "MOVE 3,4" gives 3 and 4.
    if (static_cast<int>(words.size()) != 1 + spelling->numbers ||
        (spelling->numbers > 0 && !ParseNumber(words[1], &command.first)) ||
        (spelling->numbers > 1 && !ParseNumber(words[2], &command.second))) {
        *error = std::string(spelling->name) + " takes " + std::to_string(spelling->numbers) + " whole number" +
                 (spelling->numbers == 1 ? "" : "s");
        return std::nullopt;
    }
    command.type = spelling->type;
    return command;
}

std::string RemoteCommand::Describe() const
{
    // The table's spelling is used, so Type::Skip prints as "STEP" and the output parses back to
    // the same command.
    std::string description = NameOf(type);
    switch (type) {
    case Type::Volume:
    case Type::Key:
    case Type::Extension:
        description += " " + std::to_string(first);
        break;
    case Type::Click:
    case Type::Move:
        description += " " + std::to_string(first) + " " + std::to_string(second);
        break;
    case Type::Text:
        // The flag is always written out, as 0 or 1, even when Parse found none.
        description += " " + text + " " + callback + (flag ? " 1" : " 0");
        break;
    default:
        break;
    }
    return description;
}

void RemoteCommand::SendTo(FlashClient* client) const
{
    // Every Type has exactly one case, with first and second passed on as parsed.
    switch (type) {
    case Type::Play: FlashPlay(client); break;
    case Type::Pause: FlashPause(client); break;
    // The step functions' flag asks for a step backwards.
    case Type::Skip: FlashSmallStep(client, false); break;
    case Type::Back: FlashSmallStep(client, true); break;
    case Type::BigSkip: FlashBigStep(client, false); break;
    case Type::BigBack: FlashBigStep(client, true); break;
    case Type::Volume: FlashSetVolume(client, first); break;
    case Type::Key: FlashSendKeyStroke(client, first); break;
    case Type::Click: FlashSendMouseClick(client, first, second); break;
    case Type::Move: FlashSendMouseMove(client, first, second); break;
    case Type::Extension: FlashActivateExt(client, first); break;
    case Type::Text: FlashUserText(client, text.c_str(), callback.c_str(), flag); break;
    }
}
