// SPDX-License-Identifier: LGPL-2.1-or-later
// A host built only from the installed header and `pkg-config flashclient`:
// it starts the installed player from the installed run directory and waits
// for it to say it started.
//   installed-host RUN-DIRECTORY
#include <flashclient.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

class StartListener : public FlashPlayerListenerBase {
public:
    // Set on the client's event thread, read by main.
    std::atomic<bool> started{false};
    void OnPlaybackStarted() override { started = true; }
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    StartListener listener;
    FlashClient* client = FlashCreate(0);
    FlashSetCallback(client, &listener);
    FlashSetWorkingPath(client, argv[1]);
    const char* names[] = {"src"};
    const char* values[] = {"about%3Ablank"};
    if (!FlashOpen(client, 1, names, values)) {
        std::puts("the installed player did not open");
        return 1;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!listener.started && std::chrono::steady_clock::now() < deadline)
        FlashUpdate(client, 10000);
    FlashClose(client);
    std::puts(listener.started ? "the installed player started" : "the installed player did not start");
    return listener.started ? 0 : 1;
}
