// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <sys/types.h>

#include <string>

// The frame ring a player reads, opened for reading and writing through the
// descriptor the player keeps (its name leaves the ring folder once the
// player opened it), as a page that took over its process could write it.
// The descriptor, which the caller closes, or -1 when the player holds no
// ring; `folder`, when given, receives the folder the ring lay in.
int OpenPlayersRing(pid_t player, std::string* folder);
