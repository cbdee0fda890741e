// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "FramePump.h"
#include "PlayerEvents.h"
#include "StartupParameters.h"

#include <gst/gst.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

class FlashClient;

// One element's player: the client handle (taken from the process's pool
// and given back), the listener, the frame pump and how the player ended.
// Open begins each run from nothing (BeginRun), so that an end the client
// reports as soon as it has opened reaches the streaming thread.
//
// Threads: Open and Close on the element's state-change thread (Close also
// from finalize); the commands (Client) from any thread while IsOpen; the
// handlers on the client's event thread (status, ended) and the pump
// thread (frames), as PlayerEvents and FramePump say.
class SourceSession {
public:
    struct Handlers {
        // Takes the structure.
        std::function<void(GstStructure*)> status;
        // The player ended for this reason; before the streaming thread
        // hears of it.
        std::function<void(const std::string& failure)> failed;
    };

    explicit SourceSession(Handlers handlers);
    ~SourceSession();
    SourceSession(const SourceSession&) = delete;
    SourceSession& operator=(const SourceSession&) = delete;

    // Opens the player in folder with pairs and starts the pump; false with
    // the client's reason in *reason when it could not be started.
    bool Open(const StartupPairs& pairs, const std::string& folder, std::string* reason);
    void Close();

    bool IsOpen() const { return open; }
    FlashClient* Client() const { return client; }
    const PlayerEvents& Events() const { return events; }
    FramePump& Pump() { return pump; }

private:
    // Forgets everything a run leaves: the events' state and the pump's end.
    void BeginRun();
    // The listener's end of the playback.
    void Ended(bool started);

    Handlers handlers;
    FlashClient* client = nullptr;
    PlayerEvents events;
    FramePump pump;
    std::atomic<bool> open{false};
    // The thread inside FlashOpen: a failed open tells the listener there,
    // and Open reports it.
    std::atomic<std::thread::id> openingThread{};
};
