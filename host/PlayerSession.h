// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "HostListener.h"
#include "RemoteCommand.h"

#include <string>
#include <utility>
#include <vector>

class FlashClient;

using StartupParameters = std::vector<std::pair<std::string, std::string>>;

// One piece of content played through the exported flashclient functions,
// as a media centre drives it: create, listen, open, keep updating, send
// commands, close.
class PlayerSession {
public:
    // onFrame runs on the thread that calls Update, once per new frame.
    explicit PlayerSession(std::function<void()> onFrame);
    PlayerSession(const PlayerSession&) = delete;
    PlayerSession& operator=(const PlayerSession&) = delete;

    // Starts the player from its run directory; false when it could not be
    // started. Times are counted from here.
    bool Open(const std::string& runFolder, const StartupParameters& parameters);
    // Waits up to timeout microseconds for a frame and sends the keep-alive
    // ping when due.
    void Update(int timeoutMicroseconds);
    void Send(const RemoteCommand& command);
    // Stops the player; the seconds that took.
    double Close();

    FlashClient* Client() const { return client; }
    HostListener& Listener() { return listener; }
    double Seconds() const { return listener.SecondsSinceStart(); }

private:
    HostListener listener;
    // The C interface has no function that destroys a client: it lives as
    // long as the process.
    FlashClient* client = nullptr;
    bool open = false;
};
