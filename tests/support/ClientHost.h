// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "HostListeners.h"

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

// A host driving the real player through the real client library, with the
// player's run directory of the build tree unless it is given another.
class ClientHost {
public:
    explicit ClientHost(const std::vector<std::pair<std::string, std::string>>& parameters,
                        const std::string& runDirectory = KESTU_RUN_DIR)
    {
        client = FlashCreate(0);
        FlashSetCallback(client, &listener);
        FlashSetWorkingPath(client, runDirectory.c_str());
        std::vector<const char*> names, values;
        for (const auto& parameter : parameters) {
            names.push_back(parameter.first.c_str());
            values.push_back(parameter.second.c_str());
        }
        opened = FlashOpen(client, static_cast<int>(names.size()), names.data(), values.data()) != 0;
    }
    ~ClientHost() { Close(); }

    void Close()
    {
        if (client)
            FlashClose(client);
        client = nullptr;
    }

    // Keeps the player fed: pings and frame waits, as a host's update loop does.
    void Pump()
    {
        if (client)
            FlashUpdate(client, 5000);
    }

    // The next call of that line, after those already expected.
    bool Expect(const std::string& line)
    {
        return listener.WaitForNext(line, HostEventLog::kPatience, [this] { Pump(); }).has_value();
    }

    FlashClient* client = nullptr;
    bool opened = false;
    RecordingListener listener;
};
