// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

class FlashClient;

// Keeps an open client fed and hands its new pictures to the streaming
// thread. The client needs FlashUpdate called all the time (it sends the
// keep-alive ping from there, and a player that hears nothing for ten
// seconds quits), also while a live pipeline is paused and the streaming
// thread waits; so the pump runs on a thread of its own.
//
// Threads: Reset, Start and Stop on the element's state-change thread. The
// pump thread calls FlashUpdate, and so the listener's OnNewFrame, which
// calls NoteFrame. NoteEnd runs on the client's event thread, SetFlushing
// on any thread, Wait on the streaming thread.
class FramePump {
public:
    enum class Outcome { Frame, Ended, Failed, Flushing };

    FramePump() = default;
    FramePump(const FramePump&) = delete;
    FramePump& operator=(const FramePump&) = delete;
    ~FramePump() { Stop(); }

    // Forgets what the last run noted; before the client opens.
    void Reset();
    // Starts the pump thread; what was noted since Reset stays.
    void Start(FlashClient* client);
    // Ends the pump thread.
    void Stop();

    void NoteFrame();
    // The playback ended: normally when failure is empty, else for that reason.
    void NoteEnd(const std::string& failure);
    void SetFlushing(bool flushing);

    // Waits for a new picture, the end or a flush; a failure's reason goes
    // to *failure. A picture noted before the end still comes first.
    Outcome Wait(std::string* failure);

private:
    void Run(FlashClient* client);

    std::mutex lock;
    std::condition_variable changed;
    bool running = false;
    bool frame = false;
    bool ended = false;
    bool flushing = false;
    std::string failure;
    std::thread thread;
};
