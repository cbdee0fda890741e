// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "LineCollector.h"

#include <string>
#include <utility>

// The test's end of the stand-in plug-ins' control FIFO.
class StandIn {
public:
    StandIn();
    ~StandIn();
    StandIn(const StandIn&) = delete;
    StandIn& operator=(const StandIn&) = delete;

    std::pair<std::string, std::string> Environment() const;
    // Runs one command in the player and waits until it has been done there;
    // reports is where the player's standard error is collected.
    bool Run(LineCollector& reports, const std::string& command);

private:
    std::string directory;
    std::string fifo;
    int fd = -1;
    int commandsSent = 0;
};
