#pragma once

#include "IScriptPlayer.h"

// The player as the control-script host sees it: each call goes to the
// PluginManager singleton.
class ScriptPlayerBridge : public IScriptPlayer {
public:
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
    void SendEventToFlashClient(const char* text) override;

    std::string GetParam(const std::string& name) override;
    std::string GetURL() const override;
    std::string GetCookie() override;
    std::string SetCookie(const std::string& cookie) override;
    std::string GetCookieJar() const override;
    const char* GetUserAgent() override;

    OSGK::Browser* GetXulBrowser() override;
    std::string RunInBrowser(const std::string& code) override;
    bool IsRenderBrowser() override;
    void SetRenderBrowser(bool on) override;
};
