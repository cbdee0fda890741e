// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "CommandQueue.h"
#include "CommandReader.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

class CookieJar;
class StatusEvents;

// The player's link to its host: the host's command lines, read on a thread
// of their own and run one at a time on the main thread, and the end of the
// playback, when the host asks for it or is gone (its input ended, or it
// was silent too long). Made on the main thread; the reader thread only
// queues lines and reports the host gone.
class HostLink {
public:
    // Each command line is run with runCommand on the main thread. The
    // cookie jar is removed should the teardown not come in time after the
    // host has gone.
    HostLink(StatusEvents& events, const CookieJar& cookieJar, CommandQueue::Runner runCommand);
    HostLink(const HostLink&) = delete;
    HostLink& operator=(const HostLink&) = delete;

    // Main thread: reads the host's commands (also polled every 50 ms); a
    // host silent for longer than silenceLimit is taken to be gone.
    void StartReading(std::chrono::milliseconds silenceLimit);
    // Main thread: without a frame buffer the player takes no commands, but
    // still ends when its host closes the command pipe.
    void WatchForEndOfInput();
    // Any thread: the host asked to end (or the player ends the playback):
    // the "END" event goes out and the main loop is to end.
    void Quit();
    bool IsEnding() const { return ending != Ending::None; }
    bool QuitRequested() const { return ending == Ending::Quit; }
    // Main thread, in the teardown: waits for the reader thread to end.
    void StopReading();

private:
    // Reader thread: the host has been silent too long.
    void OnSilence();
    // Reader thread: the host is gone. The main loop is woken to end and
    // tear down; should it not return within kEndFallback, the process ends
    // from here without the teardown.
    void EndWithoutHost();

    const ThreadAffinity mainThread;
    StatusEvents& events;
    const CookieJar& cookieJar;
    // Why the main loop is to end: set by the reader thread or a command,
    // read by the main thread.
    enum class Ending { None, Quit, HostGone };
    std::atomic<Ending> ending{Ending::None};
    CommandQueue commands;
    std::unique_ptr<CommandReader> commandReader;
};
