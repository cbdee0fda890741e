// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <optional>
#include <string>

class FlashClient;

// One remote-control command as a host sends it through flashclient.
struct RemoteCommand {
    enum class Type { Play, Pause, Skip, Back, BigSkip, BigBack, Volume, Key, Click, Move, Extension, Text };

    Type type = Type::Play;
    int first = 0;
    int second = 0;
    std::string text;
    std::string callback;
    bool flag = false;

    // Parses the words of a command: PLAY, PAUSE, STEP, BACK, BIGSTEP,
    // BIGBACK, VOL n, KEY n, CLICK x y, MOVE x y, EXT n, TEXT text callback
    // [0|1]. Names are taken in any case; "x,y" is one word for two numbers.
    static std::optional<RemoteCommand> Parse(const std::string& words, std::string* error);

    // The command as Parse takes it, in upper case.
    std::string Describe() const;
    void SendTo(FlashClient* client) const;
};

// The vocabulary Parse knows, for usage texts.
extern const char* const kRemoteCommandHelp;
