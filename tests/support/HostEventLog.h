// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// What a host's listener heard: one line a call ("OnPaused",
// "OnConfigChange 640 360", "OnNotify a%20b x 5") with the time it arrived,
// and how many new frames were announced (kept as a count, not as lines).
//
// Threads: Record and CountFrame run on the client's threads (its event
// thread, or the host's thread inside FlashUpdate); the waits and reads run
// on the test's own thread. One lock and one condition variable join them.
class HostEventLog {
public:
    using Clock = std::chrono::steady_clock;
    // Runs between looks while a wait goes on: a host's FlashUpdate, which
    // keeps the player fed.
    using Pump = std::function<void()>;

    struct Entry {
        std::string line;
        Clock::time_point when;
    };

    // Generous: the machine may be busy with other builds.
    static constexpr Clock::duration kPatience = std::chrono::seconds(20);

    void Record(const std::string& line);
    void CountFrame();

    // True once line has been heard, at any time since the start.
    bool WaitFor(const std::string& line, Clock::duration deadline = kPatience, const Pump& pump = {});
    // The first line equal to line after those taken by earlier calls; the
    // lines passed over are taken too. Empty when the deadline passed first.
    std::optional<Entry> WaitForNext(const std::string& line, Clock::duration deadline = kPatience,
                                     const Pump& pump = {});
    // True once count lines have been heard.
    bool WaitForCount(size_t count, Clock::duration deadline = kPatience);
    // True once at least frames new frames have been announced.
    bool WaitForFrames(int frames, Clock::duration deadline = kPatience, const Pump& pump = {});

    std::vector<std::string> Lines() const;
    int Count(const std::string& line) const;
    int Frames() const;

private:
    // Waits until heard (called with the lock held) answers true.
    bool Await(const std::function<bool()>& heard, Clock::duration deadline, const Pump& pump);

    mutable std::mutex lock;
    std::condition_variable changed;
    std::vector<Entry> entries;
    size_t taken = 0;
    int frames = 0;
};
