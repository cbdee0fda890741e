// SPDX-License-Identifier: LGPL-2.1-or-later
// A host that opens a player through flashclient, says what it holds on its
// standard output and then waits to be killed: the test's stand-in for a
// media centre that dies without closing.
//
// Usage: fault_doomed_host RUN_DIRECTORY
// Prints "opened <player pid> <frame file> <semaphore id> <queue name>" once
// playback has started, or "failed".
#include "FlashClient.h"
#include "HostListeners.h"

#include <chrono>
#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    RecordingListener listener;
    FlashClient* client = FlashCreate(0);
    FlashSetCallback(client, &listener);
    FlashSetWorkingPath(client, argv[1]);
    const char* names[] = {"src"};
    const char* values[] = {"http%3A%2F%2Fexample.com%2F"};
    if (FlashOpen(client, 1, names, values) != 1 || !listener.WaitFor("OnPlaybackStarted", std::chrono::seconds(60))) {
        std::printf("failed\n");
        return 1;
    }
    std::printf("opened %d %s %d %s\n", static_cast<int>(client->GetPlayerPid()), client->GetFrameFilePath().c_str(),
                client->GetSemaphoreId(), client->GetQueueName().c_str());
    std::fflush(stdout);
    for (;;) {
        // Keeps the player fed, as a host's update loop does.
        FlashUpdate(client, 100000);
    }
}
