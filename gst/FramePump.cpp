// SPDX-License-Identifier: LGPL-2.1-or-later
#include "FramePump.h"

#include "flashclient.h"

#include <pthread.h>

namespace {

// How long one FlashUpdate waits for a frame signal: short enough that Stop
// returns at once, long enough not to spin.
constexpr int kUpdateMicroseconds = 20000;

} // namespace

void FramePump::Reset()
{
    std::lock_guard<std::mutex> hold(lock);
    // Leaves flushing alone, because it follows the base class's unlock and unlock_stop rather
    // than the run.
    frame = ended = false;
    failure.clear();
}

void FramePump::Start(FlashClient* client)
{
    // Joins any earlier pump thread first, because assigning to a joinable std::thread calls
    // std::terminate.
    Stop();
    std::lock_guard<std::mutex> hold(lock);
    running = true;
    thread = std::thread(&FramePump::Run, this, client);
}

void FramePump::Stop()
{
    {
        std::lock_guard<std::mutex> hold(lock);
        // Cleared under the lock that Run checks between FlashUpdate calls, so the thread exits
        // within about one 20 ms update.
        running = false;
    }
    changed.notify_all();
    if (thread.joinable())
        thread.join();
}

void FramePump::Run(FlashClient* client)
{
    pthread_setname_np(pthread_self(), "kestusrc-pump");
    for (;;) {
        {
            std::lock_guard<std::mutex> hold(lock);
            if (!running)
                return;
        }
        FlashUpdate(client, kUpdateMicroseconds);
    }
}

void FramePump::NoteFrame()
{
    {
        std::lock_guard<std::mutex> hold(lock);
        frame = true;
    }
    changed.notify_all();
}

void FramePump::NoteEnd(const std::string& reason)
{
    {
        std::lock_guard<std::mutex> hold(lock);
        // Only the first end counts, so a later report cannot overwrite its reason.
        if (ended)
            return;
        ended = true;
        failure = reason;
    }
    changed.notify_all();
}

void FramePump::SetFlushing(bool flush)
{
    {
        std::lock_guard<std::mutex> hold(lock);
        flushing = flush;
    }
    changed.notify_all();
}

FramePump::Outcome FramePump::Wait(std::string* reason)
{
    std::unique_lock<std::mutex> hold(lock);
    // After waking, it checks flushing first, then frame, then failure. A pending frame is handed
    // out before the end, and ended is never cleared here, so every later Wait returns the end
    // again.
    changed.wait(hold, [this] { return flushing || frame || ended; });
    if (flushing)
        return Outcome::Flushing;
    if (frame) {
        frame = false;
        return Outcome::Frame;
    }
    if (!failure.empty()) {
        *reason = failure;
        return Outcome::Failed;
    }
    return Outcome::Ended;
}
