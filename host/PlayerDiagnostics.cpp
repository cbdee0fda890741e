// SPDX-License-Identifier: LGPL-2.1-or-later
#include "PlayerDiagnostics.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstring>

namespace {

// What the player writes about the scripts it loads and about its start.
constexpr const char* kStartLine = "START PLAYBACK";
// The rest of such a line is the sandbox state; the last one wins.
constexpr const char* kSandboxPrefix = "sandbox: ";
constexpr const char* kEvaluated = "successfully evaluated script from ";
// Lines that report that the watched script failed; each is followed by its address.
constexpr const char* kFailures[] = {"failed to compile <", "error executing script ", "cannot decipher script <"};

bool StartsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The address part of a line that begins with prefix, up to the end, a '>'
// or a ':' followed by a space.
bool NamesAddress(const std::string& line, const std::string& prefix, const std::string& address)
{
    // The address must be followed by the end of the line, a '>' or ": ", so a watched "a.js" does
    // not match "a.js2"; "failed to compile <a.js>" matches.
    return StartsWith(line, prefix) && StartsWith(line.substr(prefix.size()), address) &&
           (line.size() == prefix.size() + address.size() ||
            line.compare(prefix.size() + address.size(), 1, ">") == 0 ||
            line.compare(prefix.size() + address.size(), 2, ": ") == 0);
}

} // namespace

// Stopping here restores standard error even when Stop was not called.
PlayerDiagnostics::~PlayerDiagnostics()
{
    Stop();
}

bool PlayerDiagnostics::Start(bool passOnLines)
{
    passOn = passOnLines;
    int lines[2], stop[2];
    if (pipe2(lines, O_CLOEXEC) != 0)
        return false;
    if (pipe2(stop, O_CLOEXEC) != 0) {
        close(lines[0]);
        close(lines[1]);
        return false;
    }
    // Both copies of the original standard error sit at 3 or above and close on exec, so the
    // player does not inherit them; own is line-buffered so each message comes out whole.
    savedError = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    own = fdopen(fcntl(savedError, F_DUPFD_CLOEXEC, 3), "w");
    setvbuf(own, nullptr, _IOLBF, 0);
    // Standard error itself stays inheritable, for the player.
    dup2(lines[1], STDERR_FILENO);
    close(lines[1]);
    readEnd = lines[0];
    stopRead = stop[0];
    stopWrite = stop[1];
    reader = std::thread(&PlayerDiagnostics::Read, this);
    return true;
}

void PlayerDiagnostics::Stop()
{
    // Not started or already stopped: a second Stop does nothing.
    if (!reader.joinable())
        return;
    // The engine's own children may keep the pipe open: stop without
    // waiting for its end.
    (void)!write(stopWrite, "x", 1);
    reader.join();
    dup2(savedError, STDERR_FILENO);
    for (int* fd : {&readEnd, &stopRead, &stopWrite, &savedError}) {
        close(*fd);
        *fd = -1;
    }
    fclose(own);
    own = nullptr;
}

void PlayerDiagnostics::WatchScript(const std::string& address)
{
    std::lock_guard<std::mutex> hold(lock);
    watched = address;
}

bool PlayerDiagnostics::ScriptOutcomeKnown(std::string* failure)
{
    std::lock_guard<std::mutex> hold(lock);
    if (!startSeen || watched.empty())
        return false;
    // Evaluated wins even if a failure line was seen too; with neither, the player is said to have
    // not read it.
    if (!scriptEvaluated)
        *failure = scriptFailure.empty() ? "the player could not read it" : "the player says: " + scriptFailure;
    else
        failure->clear();
    return true;
}

std::deque<std::string> PlayerDiagnostics::LastLines()
{
    std::lock_guard<std::mutex> hold(lock);
    return lastLines;
}

std::string PlayerDiagnostics::Sandbox()
{
    std::lock_guard<std::mutex> hold(lock);
    return sandbox;
}

void PlayerDiagnostics::Read()
{
    std::string pending;
    char buffer[4096];
    for (;;) {
        pollfd fds[2] = {{readEnd, POLLIN, 0}, {stopRead, POLLIN, 0}};
        // An interrupted poll, such as one cut by a signal, is tried again.
        if (poll(fds, 2, -1) < 0)
            continue;
        // The stop pipe is checked first, so Stop ends the reading even while lines wait.
        if (fds[1].revents)
            return;
        const ssize_t got = read(readEnd, buffer, sizeof buffer);
        // The end of the pipe or a read error ends the thread.
        if (got <= 0)
            return;
        // Bytes are passed on as they come, before they are split into lines.
        if (passOn)
            (void)!write(savedError, buffer, static_cast<size_t>(got));
        pending.append(buffer, static_cast<size_t>(got));
        for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
            Take(pending.substr(0, end));
            pending.erase(0, end + 1);
        }
    }
}

void PlayerDiagnostics::Take(const std::string& line)
{
    std::lock_guard<std::mutex> hold(lock);
    lastLines.push_back(line);
    if (lastLines.size() > kKeptLines)
        lastLines.pop_front();
    if (line == kStartLine) {
        startSeen = true;
        return;
    }
    if (StartsWith(line, kSandboxPrefix))
        sandbox = line.substr(std::strlen(kSandboxPrefix));
    // Script lines count only before the start line; sandbox lines count at any time.
    if (watched.empty() || startSeen)
        return;
    if (NamesAddress(line, kEvaluated, watched))
        scriptEvaluated = true;
    for (const char* failurePrefix : kFailures) {
        if (NamesAddress(line, failurePrefix, watched))
            scriptFailure = line;
    }
}
