// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "flashclient.h"

// Ignores every call; a host overrides the few it watches, and states the
// thread they run on. It needs nothing but the client's header, so a host
// built against an installed client alone can use it too.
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
