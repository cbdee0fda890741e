// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "HostEventLog.h"

#include <string>

// A host's listener that writes every call down in its HostEventLog, as
// the callback's name with its values ("OnProgress -1", "OnCanPause 1").
// Listener is IFlashPlayerListener: flashclient.h's (RecordingListener in
// HostListeners.h), or a host's own declaration of the documented interface.
// Threads: those of HostEventLog.
template <class Listener>
class RecordingListenerOf : public Listener, public HostEventLog {
public:
    void OnPlaybackStarted() override { Record("OnPlaybackStarted"); }
    void OnPlaybackEnded() override { Record("OnPlaybackEnded"); }
    void OnNewFrame() override { CountFrame(); }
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
    void OnCanPause(bool can) override { Record(std::string("OnCanPause ") + (can ? "1" : "0")); }
    void OnCanSkip(bool can) override { Record(std::string("OnCanSkip ") + (can ? "1" : "0")); }
    void OnCanSetVolume(bool can) override { Record(std::string("OnCanSetVolume ") + (can ? "1" : "0")); }
};
