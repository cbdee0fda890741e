/*
 * Gives each listener callback declared here an empty body, so a benchmark subclass overrides only
 * the events it times and every other call returns at once; no argument is read or kept.
 */
#pragma once

#include "flashclient.h"

// A host listener that ignores every call; benchmarks override the few they
// watch.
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
    // The strings passed here are never read, so a caller's buffers need not outlive the call.
    void OnNotify(const char*, const char*, int) override {}
    void OnExtensionOn(int, const char*, const char*) override {}
    void OnExtensionOff(int) override {}
    void OnGetText(const char*, const char*) override {}
    void OnCanPause(bool) override {}
    void OnCanSkip(bool) override {}
    void OnCanSetVolume(bool) override {}
};
