// SPDX-License-Identifier: LGPL-2.1-or-later
#include "PagePlayer.h"

#include <cstdio>
#include <fstream>
#include <unistd.h>

namespace {

// The player ends after 10 seconds without a command.
constexpr std::chrono::milliseconds kKeepAliveStep = 1s;

// Makes an empty file under /tmp with mkstemp, closes its descriptor and writes text into it
// through a stream. The answer is the file's path, or an empty string when no file could be made.
std::string WriteScript(const std::string& text)
{
    char path[] = "/tmp/kestu-control-XXXXXX";
    const int fd = mkstemp(path);
    if (fd == -1)
        return std::string();
    close(fd);
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

} // namespace

LocalHttpServer::Response Page(const std::string& html)
{
    return {200, "text/html", html};
}

LocalHttpServer::Response Script(const std::string& javascript)
{
    return {200, "text/javascript", javascript};
}

std::string LoggedText(const std::string& line)
{
    // Finds the first ") " and returns what follows it, so "main (1.5) ready" gives "ready". A
    // line without ") " gives an empty string, which matches only an empty text in WaitForLog and
    // CountLog.
    const size_t close = line.find(") ");
    return close == std::string::npos ? std::string() : line.substr(close + 2);
}

// scriptPath is set before host, so the script file exists before the player starts. Both
// parameters go to the front: src ends up first and ks-jsactions second, ahead of the caller's
// params. The page engine is turned on whatever options asked.
PagePlayer::PagePlayer(LocalHttpServer& server, const std::string& controlScript, PlayerOptions options)
    : scriptPath(WriteScript(controlScript))
{
    options.pageEngine = true;
    options.params.insert(options.params.begin(), {"ks-jsactions", "file://" + scriptPath});
    options.params.insert(options.params.begin(), {"src", server.Url("/page.html")});
    host.reset(new PlayerHost(options));
}

PagePlayer::~PagePlayer()
{
    // The player is stopped before its control script file is deleted.
    host.reset();
    std::remove(scriptPath.c_str());
}

// Calls waitStep in one-second steps and sends PING after each step that fails, so a command comes
// well within the player's 10-second idle limit. A step that starts just before the deadline can
// run up to one step past it.
bool PagePlayer::KeepAliveUntil(const std::function<bool(std::chrono::milliseconds)>& waitStep,
                                std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (waitStep(kKeepAliveStep))
            return true;
        host->Send("PING");
    }
    return false;
}

bool PagePlayer::WaitForLog(const std::string& text, std::chrono::milliseconds timeout)
{
    // Each step searches again from the first collected line, so a log line written before the
    // call also counts.
    return KeepAliveUntil(
        [&](std::chrono::milliseconds step) {
            return host->Diagnostics().WaitFor([&](const std::string& line) { return LoggedText(line) == text; },
                                               step);
        },
        timeout);
}

bool PagePlayer::WaitForDiagnostic(const std::string& text, std::chrono::milliseconds timeout)
{
    return KeepAliveUntil(
        [&](std::chrono::milliseconds step) {
            return host->Diagnostics().WaitFor(
                [&](const std::string& line) { return line.find(text) != std::string::npos; }, step);
        },
        timeout);
}

bool PagePlayer::WaitForEvent(const std::string& line, std::chrono::milliseconds timeout)
{
    return KeepAliveUntil([&](std::chrono::milliseconds step) { return host->Events().WaitForLine(line, step); },
                          timeout);
}

// Counts over a copy of the lines collected so far and does not wait for more.
int PagePlayer::CountLog(const std::string& text)
{
    int count = 0;
    for (const std::string& line : host->Diagnostics().Lines())
        count += LoggedText(line) == text;
    return count;
}
