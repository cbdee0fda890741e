// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <string>

// What a host that died without closing leaves behind: its frame-buffer
// files in /tmp and its frame-signal queues. A client removes them before it
// creates its own, taking only what this user owns, owner-only, named the
// way a client names them, and made by a process that no longer exists.
namespace stale_channel_files {

// Frame files "ks-mm-<n>-<n>.img" in directory whose header names a dead
// owner. Links are never followed. Returns how many were removed.
int RemoveFrameFiles(const std::string& directory = "/tmp");

// Queues "ks-<time>-<pid>-<n>" in the queue file system (mounted at
// directory) whose pid is that of a dead process. Returns how many were
// removed; 0 when the file system is not mounted there.
int RemoveSignalQueues(const std::string& directory = "/dev/mqueue");

// Whether a process with this id exists (one of another user counts).
bool ProcessExists(long pid);

} // namespace stale_channel_files
