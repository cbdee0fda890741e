/*
 * Turns each IFlashPlayerListener callback into a short line and passes it to Record, so a test
 * can wait for calls or count them by their text. Callbacks that carry numbers put them after the
 * word, such as "progress 40" or "config 640 360". The notify, extension, get-text and can-*
 * callbacks keep only their word and drop their arguments. Record and the three queries take the
 * same mutex, and Calls returns a copy of the list.
 */
#pragma once

#include "flashclient.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

// The host's listener: every call is kept as a line ("started",
// "config 640 360", "frame", ...) for the test to wait for.
class RecordingListener : public IFlashPlayerListener {
public:
    // Compares whole lines only: "config 640" does not match "config 640 360".
    bool WaitFor(const std::string& call, std::chrono::milliseconds timeout);
    std::vector<std::string> Calls();
    int Count(const std::string& call);

    void OnPlaybackStarted() override { Record("started"); }
    void OnPlaybackEnded() override { Record("ended"); }
    void OnNewFrame() override { Record("frame"); }
    void OnPaused() override { Record("paused"); }
    void OnResumed() override { Record("resumed"); }
    void OnProgress(int progress) override { Record("progress " + std::to_string(progress)); }
    void OnPlayTime(int seconds) override { Record("time " + std::to_string(seconds)); }
    void OnDuration(int seconds) override { Record("duration " + std::to_string(seconds)); }
    void OnConfigChange(int width, int height) override
    {
        Record("config " + std::to_string(width) + " " + std::to_string(height));
    }
    void OnModeChange(int mode) override { Record("mode " + std::to_string(mode)); }
    void OnNotify(const char* first, const char* second, int value) override { Record("notify"); }
    void OnExtensionOn(int id, const char* first, const char* second) override { Record("exton"); }
    void OnExtensionOff(int id) override { Record("extoff"); }
    void OnGetText(const char* prompt, const char* callback) override { Record("gettext"); }
    void OnCanPause(bool on) override { Record("canpause"); }
    void OnCanSkip(bool on) override { Record("canskip"); }
    void OnCanSetVolume(bool on) override { Record("cansetvolume"); }

private:
    void Record(const std::string& call);

    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::string> calls;
};
