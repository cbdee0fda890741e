// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "flashclient.h"

#include "OpenSession.h"

#include <atomic>
#include <memory>

// Reads the player's event lines from a session's event pipe and calls the
// host's listener for each. Events stay unread while no listener is set.
// When the pipe ends, the player is reaped (its end kept in the session)
// before the listener hears that the playback ended.
//
// Threads: Run is the body of the session's event thread. It touches the
// listener pointer only while the session is open: a close from one of its
// own listener calls leaves it the session alone, and the client may be
// gone when the call returns.
class EventReader {
public:
    EventReader(std::shared_ptr<OpenSession> session, const std::atomic<IFlashPlayerListener*>& listener)
        : session(std::move(session)), listener(listener)
    {
    }

    void Run();

private:
    // Waits up to timeout microseconds for bytes and handles the complete
    // lines; 1 when bytes were read, else 0.
    int WaitForPlayerEvent(int timeout);
    void HandleEvent(const char* line);
    IFlashPlayerListener* Listener() const { return session->open ? listener.load() : nullptr; }

    std::shared_ptr<OpenSession> session;
    const std::atomic<IFlashPlayerListener*>& listener;
};
