// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "flashclient.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// One status event of the player as the host received it: the time since
// the client was opened and the event in the player's own words ("PAUSED",
// "TIME 12", "CONFIG 640 360", "NOTIFY a%20b x 5").
struct PlayerEvent {
    double seconds = 0;
    std::string text;
};

// The host's listener. Events arrive on the client's event thread and are
// queued for the host's own thread; frames are handed to onFrame on the
// thread that calls FlashUpdate.
class HostListener : public IFlashPlayerListener {
public:
    using Clock = std::chrono::steady_clock;

    explicit HostListener(std::function<void()> onFrame) : onFrame(std::move(onFrame)) {}

    void SetStart(Clock::time_point start) { this->start = start; }
    double SecondsSinceStart() const;

    // The events that arrived since the last call, in order.
    std::vector<PlayerEvent> TakeEvents();
    // Waits until an event arrives or the time is up.
    void WaitForEvents(std::chrono::milliseconds timeout);

    bool Started() const { return started; }
    // Seconds since the player said it started; -1 before that.
    double SecondsSincePlayerStart() const;
    // The player sets the frame up (CONFIG) before it says it started, for its
    // preloader page or the page, and again when it shows its content: the
    // chosen video element, or the page after the preloader page.
    bool ContentConfigured() const { return contentConfigured; }
    bool Ended() const { return ended; }
    bool Paused() const { return paused; }
    int Width() const { return width; }
    int Height() const { return height; }

    void OnPlaybackStarted() override;
    void OnPlaybackEnded() override;
    void OnNewFrame() override;
    void OnPaused() override;
    void OnResumed() override;
    void OnProgress(int progress) override;
    void OnPlayTime(int seconds) override;
    void OnDuration(int seconds) override;
    void OnConfigChange(int width, int height) override;
    void OnModeChange(int mode) override;
    void OnNotify(const char* first, const char* second, int value) override;
    void OnExtensionOn(int id, const char* first, const char* second) override;
    void OnExtensionOff(int id) override;
    void OnGetText(const char* prompt, const char* callback) override;
    void OnCanPause(bool canPause) override;
    void OnCanSkip(bool canSkip) override;
    void OnCanSetVolume(bool canSetVolume) override;

private:
    void Record(std::string text);

    std::function<void()> onFrame;
    Clock::time_point start = Clock::now();
    std::mutex lock;
    std::condition_variable arrived;
    std::vector<PlayerEvent> pending;
    std::atomic<bool> started{false};
    std::atomic<double> startedAt{-1};
    std::atomic<bool> contentConfigured{false};
    std::atomic<bool> ended{false};
    std::atomic<bool> paused{false};
    std::atomic<int> width{0};
    std::atomic<int> height{0};
};
