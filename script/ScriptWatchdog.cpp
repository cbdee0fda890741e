// SPDX-License-Identifier: LGPL-2.1-or-later
#include "ScriptWatchdog.h"

#include <cstdio>

// The thread starts in the initializer list. Because thread is the last member, every field Run
// reads is already set when it begins.
ScriptWatchdog::ScriptWatchdog(v8::Isolate* isolate, std::chrono::milliseconds limit)
    : isolate(isolate), limit(limit), thread(&ScriptWatchdog::Run, this)
{
}

ScriptWatchdog::~ScriptWatchdog()
{
    {
        std::lock_guard<std::mutex> hold(lock);
        // quitting is set under the lock, so Run sees it either before it waits or through the
        // notification, and join does not hang.
        quitting = true;
    }
    changed.notify_all();
    thread.join();
}

ScriptWatchdog::Watch::Watch(ScriptWatchdog* watchdog, const std::string& what) : watchdog(watchdog)
{
    if (watchdog)
        watchdog->Begin(what);
}

ScriptWatchdog::Watch::~Watch()
{
    if (watchdog)
        watchdog->End();
}

ScriptWatchdog::Pause::Pause(ScriptWatchdog* watchdog) : watchdog(watchdog)
{
    if (watchdog)
        watchdog->StopClock();
}

ScriptWatchdog::Pause::~Pause()
{
    if (watchdog)
        watchdog->StartClock();
}

void ScriptWatchdog::StopClock()
{
    scriptThread.Check();
    {
        std::lock_guard<std::mutex> hold(lock);
        // Nested pauses are counted; only the first stops the clock and records pausedAt.
        if (pauses++ > 0)
            return;
        pausedAt = std::chrono::steady_clock::now();
    }
    changed.notify_all();
}

void ScriptWatchdog::StartClock()
{
    scriptThread.Check();
    {
        std::lock_guard<std::mutex> hold(lock);
        if (--pauses > 0)
            return;
        // The last resume moves the start on by the paused time. A call started at 0, paused at
        // 1000 ms and resumed at 3000 ms counts as started at 2000 and is stopped at 7000 with the
        // default limit.
        started += std::chrono::steady_clock::now() - pausedAt;
    }
    changed.notify_all();
}

void ScriptWatchdog::Begin(const std::string& what)
{
    scriptThread.Check();
    {
        std::lock_guard<std::mutex> hold(lock);
        // A call made inside a watched one only deepens depth; only the outermost sets the clock
        // and callNumber.
        if (depth++ > 0)
            return;
        ++callNumber;
        started = std::chrono::steady_clock::now();
        pausedAt = started;
        watched = what;
        stopped = false;
    }
    changed.notify_all();
}

void ScriptWatchdog::End()
{
    scriptThread.Check();
    bool wasStopped;
    std::string what;
    {
        std::lock_guard<std::mutex> hold(lock);
        if (--depth > 0)
            return;
        wasStopped = stopped;
        stopped = false;
        what = watched;
    }
    changed.notify_all();
    if (!wasStopped)
        return;
    // The call may have ended by itself just as it was stopped: the request
    // must not end the next call.
    isolate->CancelTerminateExecution();
    std::fprintf(stderr, "control script: %s ran for more than %lld ms and was stopped\n", what.c_str(),
                 static_cast<long long>(limit.count()));
}

void ScriptWatchdog::Run()
{
    std::unique_lock<std::mutex> hold(lock);
    while (!quitting) {
        if (depth == 0 || stopped || pauses > 0) {
            changed.wait(hold);
            continue;
        }
        const unsigned long call = callNumber;
        // The deadline is read again on each pass, so a call whose start moved after a pause gets
        // the later deadline. callNumber catches a new call that began between two wakeups.
        const bool callEndedOrWaits = changed.wait_until(hold, started + limit, [&] {
            return quitting || depth == 0 || callNumber != call || pauses > 0;
        });
        if (!callEndedOrWaits) {
            stopped = true;
            // stopped keeps Run waiting until End resets it, so the same call is terminated only
            // once.
            isolate->TerminateExecution();
        }
    }
}
