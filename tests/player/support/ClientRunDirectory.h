// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "LineCollector.h"
#include "StandIn.h"

#include <memory>
#include <string>

// A run directory for a host that starts the player through flashclient
// with the stand-in plug-in elements: the build's drawhook and engine
// directory, and under the player's name a script that starts the real
// pagehost with the stand-ins preloaded beside drawhook and its standard
// error sent to the test. The stand-ins' control, the command trace and
// the switch that keeps the page engine out reach the player through the
// host's environment, which the client passes on.
class ClientRunDirectory {
public:
    // pageEngine: the player starts its page engine too.
    explicit ClientRunDirectory(bool pageEngine = false);
    ~ClientRunDirectory();
    ClientRunDirectory(const ClientRunDirectory&) = delete;
    ClientRunDirectory& operator=(const ClientRunDirectory&) = delete;

    const std::string& Path() const { return directory; }
    // The player's standard error.
    LineCollector& Diagnostics() { return *diagnostics; }
    bool Do(const std::string& standInCommand) { return standIn.Run(*diagnostics, standInCommand); }

private:
    std::string directory;
    StandIn standIn;
    std::unique_ptr<LineCollector> diagnostics;
};
