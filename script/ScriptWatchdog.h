// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <v8.h>

#include "ThreadAffinity.h"

// Stops a control-script call that runs too long, so that a script stuck in
// a loop cannot hold the player's main thread: a thread of its own ends the
// running script with TerminateExecution once the call has run for longer
// than the limit. The call's owner learns of it on standard error, and the
// isolate takes the next call as usual. Time the call spends waiting for the
// page or the network (which keep limits of their own) is not counted.
// Thread: Watch and Pause belong to the thread that makes the watchdog, the
// script's (checked); the watchdog's own thread only reads the clock under
// the lock and stops the isolate.
class ScriptWatchdog {
public:
    static constexpr std::chrono::milliseconds kDefaultLimit{5000};

    explicit ScriptWatchdog(v8::Isolate* isolate, std::chrono::milliseconds limit = kDefaultLimit);
    ~ScriptWatchdog();
    ScriptWatchdog(const ScriptWatchdog&) = delete;
    ScriptWatchdog& operator=(const ScriptWatchdog&) = delete;

    // Watches one call into the script for as long as it lives; a call made
    // inside a watched one counts as part of it.
    class Watch {
    public:
        Watch(ScriptWatchdog* watchdog, const std::string& what);
        ~Watch();
        Watch(const Watch&) = delete;
        Watch& operator=(const Watch&) = delete;

    private:
        ScriptWatchdog* watchdog;
    };

    // Stops the clock of the watched call for as long as it lives: the call
    // waits for something outside the script.
    class Pause {
    public:
        explicit Pause(ScriptWatchdog* watchdog);
        ~Pause();
        Pause(const Pause&) = delete;
        Pause& operator=(const Pause&) = delete;

    private:
        ScriptWatchdog* watchdog;
    };

private:
    void Begin(const std::string& what);
    void End();
    void StopClock();
    void StartClock();
    // Runs on the watchdog's own thread.
    void Run();

    const ThreadAffinity scriptThread;
    v8::Isolate* const isolate;
    const std::chrono::milliseconds limit;
    std::mutex lock;
    std::condition_variable changed;
    int depth = 0;
    unsigned long callNumber = 0;
    // When the call started, moved on by the time its clock was stopped.
    std::chrono::steady_clock::time_point started;
    int pauses = 0;
    std::chrono::steady_clock::time_point pausedAt;
    std::string watched;
    bool stopped = false;
    bool quitting = false;
    std::thread thread;
};
