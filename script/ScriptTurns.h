// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "ThreadAffinity.h"

#include <deque>
#include <functional>

// Keeps the control script to one call at a time. A call that waits for the
// page iterates the main loop, where the player's timers and events are
// dispatched: what would start script code then is queued instead, and runs
// in order of arrival once the outermost call into the script has returned.
// Main thread only: the one that makes it, checked by every member.
class ScriptTurns {
public:
    // Runs `call` now, or queues it while a call into the script waits.
    void RunOrQueue(std::function<void()> call);
    bool Waiting() const { return waits > 0; }
    // Forgets what is queued.
    void Clear();

    // One call into the script, for as long as it lives; what was queued
    // runs when the outermost one ends.
    class Call {
    public:
        explicit Call(ScriptTurns& turns);
        ~Call();
        Call(const Call&) = delete;
        Call& operator=(const Call&) = delete;

    private:
        ScriptTurns& turns;
    };

    // The running call waits for something outside the script.
    class Wait {
    public:
        explicit Wait(ScriptTurns& turns);
        ~Wait();
        Wait(const Wait&) = delete;
        Wait& operator=(const Wait&) = delete;

    private:
        ScriptTurns& turns;
    };

private:
    void RunQueued();

    const ThreadAffinity mainThread;
    int calls = 0;
    int waits = 0;
    bool runningQueued = false;
    std::deque<std::function<void()>> queued;
};
