// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <mutex>
#include <set>
#include <string>
#include <sys/types.h>

// Tells a player that died from one that ended its playback. flashclient
// reports both as the end of the playback; the player's exit status tells
// them apart. Its status is read without reaping it (the client reaps it
// when it is closed). The player is the one child process the open added:
// the client forks it and may return before it runs the player program, so
// children are counted whatever they run.
//
// Threads: Children and Find on the thread that opens the client, under
// OpenLock so that two elements opening at once tell their players apart;
// Failure on any thread.
class PlayerEnd {
public:
    // The child processes of this process now.
    static std::set<pid_t> Children();
    // Held around Children, the open, and Find.
    static std::mutex& OpenLock();

    // Remembers the one child not in before; none when there is no single
    // such child.
    void Find(const std::set<pid_t>& before);
    void Forget() { pid = -1; }

    // Why the player ended, when it was killed by a signal or exited with a
    // failure status ("killed by signal 9 (Killed)"); empty when it still
    // runs after waiting up to milliseconds, ended with status 0, or is not
    // known.
    std::string Failure(int milliseconds) const;

private:
    pid_t pid = -1;
};
