// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "IScriptPlayer.h"

// A forward declaration is enough: the header holds only a reference.
class PluginManager;

// The player as the control-script host sees it: each call goes to the
// player it was made for.
class ScriptPlayerBridge : public IScriptPlayer {
public:
    // Explicit, so a PluginManager never converts to a bridge unnoticed. Only a reference is kept,
    // so the player must outlive the bridge.
    explicit ScriptPlayerBridge(PluginManager& player) : player(player) {}

    // Playback state and abilities the control script reports about the video.
    void PlaybackPaused() override;
    void PlaybackResumed() override;
    void PlayerProgress(int progress) override;
    void PlayTime(int time) override;
    void SetDuration(int duration) override;
    void ModeChange(int mode) override;
    bool ConfigChange(int width, int height) override;
    void SetCanPause(bool can) override;
    void SetCanSkip(bool can) override;
    void SetCanSetVolume(bool can) override;
    void SignalQuit() override;
    void SendEventToHost(const char* text) override;

    // Queries and cookie access the script makes of the player.
    std::string GetParam(const std::string& name) override;
    std::string GetURL() const override;
    std::string GetCookie() override;
    std::string SetCookie(const std::string& cookie) override;
    std::string GetCookieJar() const override;
    const char* GetUserAgent() override;

    // Access to the page engine.
    OSGK::Browser* GetPageBrowser() override;
    std::string RunInBrowser(const std::string& code) override;
    bool IsRenderBrowser() override;
    void SetRenderBrowser(bool on) override;

private:
    // Fixed at construction; every call is forwarded to it.
    PluginManager& player;
};
