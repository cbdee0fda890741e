/*
 * Records each player callback except new frames as a line with its arrival time, and lets a test
 * wait for given lines in order. Every override formats its values and calls the private Record,
 * which appends under the mutex and notifies the condition variable. WaitFor reads from the cursor
 * taken, which persists across calls, so successive waits match successive occurrences. Between
 * looks it sleeps on the condition variable for up to 10 ms, then runs the caller's pump outside
 * the lock. Lines copies every line, taken or not.
 */
#pragma once

#include "flashclient.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// A host's listener that writes down every callback as one line ("OnPaused",
// "OnProgress -1", "OnNotify a%20b x 5") with the time it arrived, for tests
// and benchmarks that drive the real client and player.
class HostEventRecorder : public IFlashPlayerListener {
public:
    using Clock = std::chrono::steady_clock;

    struct Entry {
        std::string line;
        Clock::time_point when;
    };

    void OnPlaybackStarted() override { Record("OnPlaybackStarted"); }
    void OnPlaybackEnded() override { Record("OnPlaybackEnded"); }
    // New frames are dropped rather than written down as lines.
    void OnNewFrame() override {}
    void OnPaused() override { Record("OnPaused"); }
    void OnResumed() override { Record("OnResumed"); }
    void OnProgress(int progress) override { Record("OnProgress " + std::to_string(progress)); }
    void OnPlayTime(int seconds) override { Record("OnPlayTime " + std::to_string(seconds)); }
    void OnDuration(int seconds) override { Record("OnDuration " + std::to_string(seconds)); }
    void OnConfigChange(int width, int height) override
    {
        Record("OnConfigChange " + std::to_string(width) + " " + std::to_string(height));
    }
    void OnModeChange(int mode) override { Record("OnModeChange " + std::to_string(mode)); }
    void OnNotify(const char* first, const char* second, int value) override
    {
        // The parts are joined with single spaces exactly as given, so a waited line must spell
        // the values the same way.
        Record(std::string("OnNotify ") + first + " " + second + " " + std::to_string(value));
    }
    void OnExtensionOn(int id, const char* first, const char* second) override
    {
        Record("OnExtensionOn " + std::to_string(id) + " " + first + " " + second);
    }
    void OnExtensionOff(int id) override { Record("OnExtensionOff " + std::to_string(id)); }
    void OnGetText(const char* prompt, const char* callback) override
    {
        Record(std::string("OnGetText ") + prompt + " " + callback);
    }
    // Booleans are written as 1 or 0.
    void OnCanPause(bool can) override { Record(std::string("OnCanPause ") + (can ? "1" : "0")); }
    void OnCanSkip(bool can) override { Record(std::string("OnCanSkip ") + (can ? "1" : "0")); }
    void OnCanSetVolume(bool can) override { Record(std::string("OnCanSetVolume ") + (can ? "1" : "0")); }

    // Waits for the next line after those already taken that equals line,
    // calling pump between looks; the lines passed over are taken too. False
    // when the deadline passes first.
    bool WaitFor(const std::string& line, const std::function<void()>& pump,
                 Clock::duration deadline = std::chrono::seconds(20), Entry* found = nullptr)
    {
        const Clock::time_point end = Clock::now() + deadline;
        while (Clock::now() < end) {
            {
                std::unique_lock<std::mutex> hold(lock);
                // The match is consumed. ++taken is needed before returning, since the for loop's
                // own increment does not run on that path.
                for (; taken < entries.size(); ++taken) {
                    if (entries[taken].line == line) {
                        if (found)
                            *found = entries[taken];
                        ++taken;
                        return true;
                    }
                }
                // Sleeps with the lock released until a Record wakes it or 10 ms pass, so the wait
                // neither spins nor misses a line recorded meanwhile.
                arrived.wait_for(hold, std::chrono::milliseconds(10));
            }
            // pump runs after the lock scope ends, so callbacks it delivers can record without
            // blocking.
            pump();
        }
        return false;
    }

    // Every line received so far.
    std::vector<std::string> Lines()
    {
        std::lock_guard<std::mutex> hold(lock);
        std::vector<std::string> lines;
        for (const Entry& entry : entries)
            lines.push_back(entry.line);
        return lines;
    }

private:
    void Record(const std::string& line)
    {
        std::lock_guard<std::mutex> hold(lock);
        entries.push_back({line, Clock::now()});
        arrived.notify_all();
    }

    std::mutex lock;
    std::condition_variable arrived;
    std::vector<Entry> entries;
    size_t taken = 0;
};
