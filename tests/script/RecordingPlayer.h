// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "IScriptPlayer.h"

#include <string>
#include <vector>

// Stand-in for the player process in in-process tests of the script
// functions: it records each call as one line ("PlayerProgress -1",
// "event EXTON 7 a%20b c"). The real player is driven end to end in the
// system tests.
class RecordingPlayer : public IScriptPlayer {
public:
    std::vector<std::string> calls;
    bool renderBrowser = false;
    // The page browser the script's "browser" object drives; none by default.
    OSGK::Browser* pageBrowser = nullptr;

    void PlaybackPaused() override { calls.push_back("PlaybackPaused"); }
    void PlaybackResumed() override { calls.push_back("PlaybackResumed"); }
    void PlayerProgress(int value) override { Record("PlayerProgress", value); }
    void PlayTime(int value) override { Record("PlayTime", value); }
    void SetDuration(int value) override { Record("SetDuration", value); }
    void ModeChange(int value) override { Record("ModeChange", value); }
    bool ConfigChange(int width, int height) override
    {
        calls.push_back("ConfigChange " + std::to_string(width) + " " + std::to_string(height));
        return true;
    }
    void SetCanPause(bool can) override { Record("SetCanPause", can); }
    void SetCanSkip(bool can) override { Record("SetCanSkip", can); }
    void SetCanSetVolume(bool can) override { Record("SetCanSetVolume", can); }
    void SignalQuit() override { calls.push_back("SignalQuit"); }
    void SendEventToHost(const char* text) override { calls.push_back(std::string("event ") + text); }

    std::string GetParam(const std::string& name) override { return name == "width" ? "1280" : ""; }
    std::string GetURL() const override { return "http://www.example.test/watch"; }
    std::string GetCookie() override { return "a=1; "; }
    std::string SetCookie(const std::string& cookie) override
    {
        calls.push_back("SetCookie " + cookie);
        return GetCookie();
    }
    std::string GetCookieJar() const override { return ""; }
    const char* GetUserAgent() override { return "KestuTest/1.0"; }

    OSGK::Browser* GetPageBrowser() override { return pageBrowser; }
    std::string RunInBrowser(const std::string& code) override { return "page:" + code; }
    bool IsRenderBrowser() override { return renderBrowser; }
    void SetRenderBrowser(bool on) override { renderBrowser = on; }

private:
    void Record(const char* name, int value) { calls.push_back(std::string(name) + " " + std::to_string(value)); }
};
