#pragma once

#include "RecordingListenerOf.h"
#include "flashclient.h"

// The listeners of the tests' and benchmarks' hosts.

// Writes every call down; its header says its threads.
using RecordingListener = RecordingListenerOf<IFlashPlayerListener>;

// Ignores every call; a host overrides the few it watches, and states the
// thread they run on.
class IgnoringListener : public IFlashPlayerListener {
public:
    void OnPlaybackStarted() override {}
    void OnPlaybackEnded() override {}
    void OnNewFrame() override {}
    void OnPaused() override {}
    void OnResumed() override {}
    void OnProgress(int) override {}
    void OnPlayTime(int) override {}
    void OnDuration(int) override {}
    void OnConfigChange(int, int) override {}
    void OnModeChange(int) override {}
    void OnNotify(const char*, const char*, int) override {}
    void OnExtensionOn(int, const char*, const char*) override {}
    void OnExtensionOff(int) override {}
    void OnGetText(const char*, const char*) override {}
    void OnCanPause(bool) override {}
    void OnCanSkip(bool) override {}
    void OnCanSetVolume(bool) override {}
};
