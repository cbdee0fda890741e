// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "flashclient.h"

#include <string>

// What the element says of how its player ended, from what the client saw
// when it reaped the player (FlashGetPlayerEnd): why it failed, or empty
// when it ended cleanly, still runs, or is not known. Any thread.
std::string PlayerEndFailure(FlashPlayerEnd end, int detail);
