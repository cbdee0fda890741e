// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "PrivateParams.h"

#include <cstddef>
#include <string>
#include <sys/types.h>
#include <vector>

// What the player is started with, made without touching the system: the
// program (relative to its working folder), its arguments and its whole
// environment. Any thread.

// The channel an open made for the player.
struct PlayerChannel {
    key_t semaphoreKey = 0;
    std::string framePath;
    size_t frameSize = 0;
    std::string queueName;
};

struct PlayerLaunch {
    std::string program;
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
};

// The program, "./" and the player's name of this build.
const char* PlayerProgramPath();

// The names the client sets for the channel (a null-terminated list), and
// whether name is one of them, in any case.
const char* const* OwnedParameterNames();
bool IsOwnedParameter(const std::string& name);

// The arguments are the program, the channel's four and the host's pairs in
// its order, but those that carry secrets, which go in the environment. The
// environment is the host's, with the drawing interposer's preload (not in
// compositing mode), the engine's library path, the header layout and the
// secrets replaced.
PlayerLaunch MakePlayerLaunch(const PlayerChannel& channel, const ParamPairs& hostPairs, bool useXComposite,
                              const char* const* hostEnvironment);
