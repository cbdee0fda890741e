// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <string>

namespace OSGK {
class Browser;
}

// What the control-script host needs from the player process. The player
// implements it and hands it to its BrowserWrapper; without a player (an
// embedder that only runs scripts) every script function that needs one does
// nothing and returns its neutral result. Called on the script host's
// thread, the player's main thread.
class IScriptPlayer {
public:
    virtual ~IScriptPlayer() = default;

    // Status events for the host.
    virtual void PlaybackPaused() = 0;
    virtual void PlaybackResumed() = 0;
    virtual void PlayerProgress(int progress) = 0;
    virtual void PlayTime(int time) = 0;
    virtual void SetDuration(int duration) = 0;
    virtual void ModeChange(int mode) = 0;
    // False when the size was refused (it does not fit the frame buffer).
    virtual bool ConfigChange(int width, int height) = 0;
    virtual void SetCanPause(bool can) = 0;
    virtual void SetCanSkip(bool can) = 0;
    virtual void SetCanSetVolume(bool can) = 0;
    virtual void SignalQuit() = 0;
    virtual void SendEventToHost(const char* text) = 0;

    // Start-up parameters, page address and cookies.
    virtual std::string GetParam(const std::string& name) = 0;
    virtual std::string GetURL() const = 0;
    virtual std::string GetCookie() = 0;
    virtual std::string SetCookie(const std::string& cookie) = 0;
    virtual std::string GetCookieJar() const = 0;
    virtual const char* GetUserAgent() = 0;

    // The page itself; no page browser before the engine has started.
    virtual OSGK::Browser* GetPageBrowser() = 0;
    virtual std::string RunInBrowser(const std::string& code) = 0;
    virtual bool IsRenderBrowser() = 0;
    virtual void SetRenderBrowser(bool on) = 0;
};
