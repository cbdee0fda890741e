// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "flashclient.h"

#include <gst/gst.h>

#include <atomic>
#include <functional>

// The element's listener. Every status event of the player becomes a
// "kestu-status" structure whose "event" field names it ("started",
// "ended", "paused", "resumed", "progress", "time", "duration", "config",
// "mode", "notify", "extension-on", "extension-off", "get-text",
// "can-pause", "can-skip", "can-set-volume") and whose other fields carry
// its values; the state a source answers queries from is kept here too.
//
// Threads: the client calls every operation on its event thread, except
// OnNewFrame (on the thread that calls FlashUpdate: the element's pump
// thread) and the OnPlaybackEnded of a failed open (on the thread that
// opens). The readers may be called from any thread; Reset only while the
// client is closed.
class PlayerEvents : public IFlashPlayerListener {
public:
    struct Handlers {
        // Takes the structure.
        std::function<void(GstStructure*)> status;
        std::function<void()> frame;
        // The playback ended; started tells whether it had started.
        std::function<void(bool started)> ended;
    };

    explicit PlayerEvents(Handlers handlers) : handlers(std::move(handlers)) {}

    void Reset();

    bool Started() const { return started; }
    bool Paused() const { return paused; }
    // Seconds; -1 until the player told.
    int PlayTime() const { return playTime; }
    int Duration() const { return duration; }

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
    // A status structure with its event name and the given fields
    // (gst_structure_new's name, type, value list ending in nullptr).
    void Post(const char* event, const char* firstField = nullptr, ...);

    Handlers handlers;
    std::atomic<bool> started{false};
    std::atomic<bool> paused{false};
    std::atomic<int> playTime{-1};
    std::atomic<int> duration{-1};
};
