#include "ScriptWatchdog.h"

#include <cstdio>

ScriptWatchdog::ScriptWatchdog(v8::Isolate* isolate, std::chrono::milliseconds limit)
    : isolate(isolate), limit(limit), thread(&ScriptWatchdog::Run, this)
{
}

ScriptWatchdog::~ScriptWatchdog()
{
    {
        std::lock_guard<std::mutex> hold(lock);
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

void ScriptWatchdog::Begin(const std::string& what)
{
    {
        std::lock_guard<std::mutex> hold(lock);
        if (depth++ > 0)
            return;
        ++callNumber;
        started = std::chrono::steady_clock::now();
        watched = what;
        stopped = false;
    }
    changed.notify_all();
}

void ScriptWatchdog::End()
{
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
        if (depth == 0 || stopped) {
            changed.wait(hold);
            continue;
        }
        const unsigned long call = callNumber;
        const bool callEnded = changed.wait_until(hold, started + limit, [&] {
            return quitting || depth == 0 || callNumber != call;
        });
        if (!callEnded) {
            stopped = true;
            isolate->TerminateExecution();
        }
    }
}
