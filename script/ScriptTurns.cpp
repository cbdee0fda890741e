// SPDX-License-Identifier: LGPL-2.1-or-later
#include "ScriptTurns.h"

void ScriptTurns::RunOrQueue(std::function<void()> call)
{
    mainThread.Check();
    if (Waiting()) {
        queued.push_back(std::move(call));
        return;
    }
    call();
}

void ScriptTurns::Clear()
{
    mainThread.Check();
    queued.clear();
}

void ScriptTurns::RunQueued()
{
    // A queued call that makes and ends its own Call would reenter here. The flag leaves the
    // draining to the outer loop.
    if (runningQueued)
        return;
    runningQueued = true;
    while (!queued.empty() && calls == 0 && waits == 0) {
        std::function<void()> next = std::move(queued.front());
        queued.pop_front();
        next();
    }
    runningQueued = false;
}

ScriptTurns::Call::Call(ScriptTurns& turns) : turns(turns)
{
    turns.mainThread.Check();
    ++turns.calls;
}

ScriptTurns::Call::~Call()
{
    // Only the outermost call drains the queue, and RunQueued stops while a wait is open.
    if (--turns.calls == 0)
        turns.RunQueued();
}

ScriptTurns::Wait::Wait(ScriptTurns& turns) : turns(turns)
{
    turns.mainThread.Check();
    ++turns.waits;
}

ScriptTurns::Wait::~Wait()
{
    // A wait that ends inside a still-running call leaves the queue to that call's end.
    if (--turns.waits == 0 && turns.calls == 0)
        turns.RunQueued();
}
