// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "ClientRunDirectory.h"
#include "HostListeners.h"

#include "flashclient.h"

// A client of the real player started from a run directory of the test's:
// made with a recording listener and that run directory, closed when the
// fixture goes. The fixtures that drive the player through flashclient
// derive from it.
class RunDirectoryClient {
protected:
    explicit RunDirectoryClient(bool pageEngine = false) : run(pageEngine)
    {
        FlashSetCallback(client, &listener);
        FlashSetWorkingPath(client, run.Path().c_str());
    }
    ~RunDirectoryClient() { FlashClose(client); }
    RunDirectoryClient(const RunDirectoryClient&) = delete;
    RunDirectoryClient& operator=(const RunDirectoryClient&) = delete;

    ClientRunDirectory run;
    RecordingListener listener;
    FlashClient* client = FlashCreate(0);
};
