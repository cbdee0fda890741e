// SPDX-License-Identifier: LGPL-2.1-or-later
// What the element says of each way the client saw its player end.

#include "PlayerEnd.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>

namespace {

TEST(PlayerEnd, EachEndIsAFailureWithItsReasonOrNone)
{
    const struct {
        FlashPlayerEnd end;
        int detail;
        const char* failure;
    } cases[] = {
        {FLASH_PLAYER_NOT_ENDED, 0, ""},
        {FLASH_PLAYER_EXITED, 0, ""},
        {FLASH_PLAYER_EXITED, 1, "the player exited with status 1"},
        {FLASH_PLAYER_KILLED, SIGKILL, "the player was killed by signal 9 (Killed)"},
        {FLASH_PLAYER_NOT_STARTED, ENOEXEC, "the player program could not be started: Exec format error"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlayerEndFailure(c.end, c.detail), c.failure) << c.end << " " << c.detail;
}

} // namespace
