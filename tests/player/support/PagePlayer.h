// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "LocalHttpServer.h"
#include "PlayerHost.h"

#include <functional>
#include <memory>
#include <string>

// The real player on a page of a local HTTP server, with the page engine and
// a control script given by the host ("ks-jsactions"). The script's log
// lines (kestu.log after kestu.enableLog(true)) are read from the player's
// diagnostics.
class PagePlayer {
public:
    // Serves the routes first; the page is "/page.html".
    PagePlayer(LocalHttpServer& server, const std::string& controlScript, PlayerOptions options = {});
    ~PagePlayer();

    PlayerHost& Host() { return *host; }
    // Waits for a log line of the control script (the text after its time
    // stamp), keeping the player's command input alive while it waits.
    bool WaitForLog(const std::string& text, std::chrono::milliseconds timeout = kPatience);
    bool WaitForEvent(const std::string& line, std::chrono::milliseconds timeout = kPatience);
    // Waits for a line of the player's diagnostics that holds text.
    bool WaitForDiagnostic(const std::string& text, std::chrono::milliseconds timeout = kPatience);
    // How many log lines of the control script read exactly text so far.
    int CountLog(const std::string& text);

private:
    bool KeepAliveUntil(const std::function<bool(std::chrono::milliseconds)>& waitStep,
                        std::chrono::milliseconds timeout);

    std::string scriptPath;
    std::unique_ptr<PlayerHost> host;
};

// Answers of the page's server.
LocalHttpServer::Response Page(const std::string& html);
LocalHttpServer::Response Script(const std::string& javascript);

// The text of a control-script log line: what follows "<thread> (<time>) ".
std::string LoggedText(const std::string& line);
