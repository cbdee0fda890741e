// SPDX-License-Identifier: LGPL-2.1-or-later
#include "PlayerEnd.h"

#include <cstring>

std::string PlayerEndFailure(FlashPlayerEnd end, int detail)
{
    switch (end) {
    case FLASH_PLAYER_KILLED:
        // Here detail is read as a signal number; strsignal supplies its name.
        return "the player was killed by signal " + std::to_string(detail) + " (" + strsignal(detail) + ")";
    case FLASH_PLAYER_EXITED:
        // Exit status 0 counts as a clean end and gives the empty string.
        return detail == 0 ? std::string() : "the player exited with status " + std::to_string(detail);
    case FLASH_PLAYER_NOT_STARTED:
        // Here detail is read as an errno value.
        return std::string("the player program could not be started: ") + std::strerror(detail);
    // A player that still runs, like any value outside these cases, gives the empty string.
    case FLASH_PLAYER_NOT_ENDED:
        break;
    }
    return std::string();
}
