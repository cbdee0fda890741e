// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

// A client opened and closed after a fault, in a folder without a player:
// opening is what removes a dead host's leftovers; the player's start fails
// harmlessly. True when the client opened.
bool OpenAndCloseAClient();

enum class ChildOutcome { Done, Failed, NoQueueFileSystem };

// The same in a child process that sees the queue file system at
// /dev/mqueue, so that queues can be listed: where the machine has not
// mounted it there, the child mounts it in a mount namespace of its own
// (over a private /dev), which needs the right to mount.
ChildOutcome OpenAndCloseAClientThatSeesTheQueues();
