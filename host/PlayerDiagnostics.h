// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

// The player writes its diagnostics to the standard error it inherits from
// the host. This sends the host's standard error into a pipe read on a
// thread of its own: the lines are passed on (or only kept, the last few,
// for when something goes wrong), and the outcome of loading the control
// script the host named and the state of the page engine's sandbox are read
// from them. The host's own messages go to
// Own(), the original standard error.
class PlayerDiagnostics {
public:
    PlayerDiagnostics() = default;
    ~PlayerDiagnostics();
    PlayerDiagnostics(const PlayerDiagnostics&) = delete;
    PlayerDiagnostics& operator=(const PlayerDiagnostics&) = delete;

    // passOn: write the player's lines to the original standard error.
    bool Start(bool passOn);
    void Stop();
    FILE* Own() const { return own ? own : stderr; }

    // The control-script address handed to the player ("ks-jsactions"), as
    // the player sees it once it has decoded its parameters.
    void WatchScript(const std::string& address);
    // Once the player has announced its start: "" when the watched script
    // was evaluated, else why not. False before that, or with no script
    // watched.
    bool ScriptOutcomeKnown(std::string* failure);

    std::deque<std::string> LastLines();
    // What the player said of its page engine's sandbox ("on", "off: ..."),
    // "" before it said anything.
    std::string Sandbox();

private:
    void Read();
    void Take(const std::string& line);

    static constexpr size_t kKeptLines = 30;

    bool passOn = false;
    int savedError = -1;
    int readEnd = -1;
    int stopRead = -1;
    int stopWrite = -1;
    FILE* own = nullptr;
    std::thread reader;

    std::mutex lock;
    std::deque<std::string> lastLines;
    std::string watched;
    bool startSeen = false;
    bool scriptEvaluated = false;
    std::string scriptFailure;
    std::string sandbox;
};
