// SPDX-License-Identifier: LGPL-2.1-or-later
#include "PlayerSession.h"

#include "flashclient.h"

PlayerSession::PlayerSession(std::function<void()> onFrame) : listener(std::move(onFrame))
{
    // The listener is a member built before client, so its address is valid when it is handed over
    // as the callback.
    client = FlashCreate(0);
    FlashSetCallback(client, &listener);
}

bool PlayerSession::Open(const std::string& runFolder, const StartupParameters& parameters)
{
    // The pointers point into the strings of parameters, which outlive the FlashOpen call.
    std::vector<const char*> names, values;
    for (const auto& parameter : parameters) {
        names.push_back(parameter.first.c_str());
        values.push_back(parameter.second.c_str());
    }
    FlashSetWorkingPath(client, runFolder.c_str());
    // Set before FlashOpen, so the time FlashOpen takes counts toward Seconds().
    listener.SetStart(HostListener::Clock::now());
    open = FlashOpen(client, static_cast<int>(names.size()), names.data(), values.data()) == 1;
    return open;
}

void PlayerSession::Update(int timeoutMicroseconds)
{
    FlashUpdate(client, timeoutMicroseconds);
}

void PlayerSession::Send(const RemoteCommand& command)
{
    command.SendTo(client);
}

double PlayerSession::Close()
{
    const auto start = HostListener::Clock::now();
    // Closing when not open skips FlashClose and returns almost zero.
    if (open)
        FlashClose(client);
    open = false;
    return std::chrono::duration<double>(HostListener::Clock::now() - start).count();
}
