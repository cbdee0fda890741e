// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "BrowserWrapper.h"
#include "BuiltInControl.h"
#include "CommandDispatcher.h"
#include "ControlScriptLoader.h"
#include "ControlScriptSettings.h"
#include "CookieJar.h"
#include "DocumentLifecycle.h"
#include "FrameOutput.h"
#include "HostLink.h"
#include "IKestuWindowsListener.h"
#include "IRegionLocker.h"
#include "PageBrowsers.h"
#include "PagePainter.h"
#include "PageSettings.h"
#include "PlayedPage.h"
#include "PlayerChooser.h"
#include "Protocol.h"
#include "ScriptPlayerBridge.h"
#include "StatusEvents.h"
#include "ThreadAffinity.h"

#include <glib.h>
#include <memory>
#include <sys/types.h>
#include <unistd.h>

#include <cstdint>
#include <map>
#include <string>

namespace OSGK {
class Browser;
}
class KestuWindow;
class StartupParameters;

// The player's façade. It makes the player's parts, each with what it
// needs, runs start-up and teardown, and forwards to the parts the calls of
// main and the main loop, of the control script (ScriptPlayerBridge), of
// the window registry and of the copy routine and the drawing interposer,
// which bind to its members by name. Main thread, which makes the player,
// but for SignalQuit and SendEventToHost (any thread).
class PluginManager : public IKestuWindowsListener, public IRegionLocker {
public:
    static PluginManager* GetInstance();
    ~PluginManager() override;
    bool LockRegion() override;
    void UnlockRegion(bool updated) override;
    void NewWindow(KestuWindow* window) override;
    void PreCreateWindow(KestuWindow* window) override;

    void Init(int count, const char* const* names, const char* const* values);
    // One tick of the main loop; false ends the loop (after a quit request or
    // the end of the host's input).
    bool HandleEvents();
    // A quit request or the end of the host's input has come: the loop ends
    // without waiting for its next tick.
    bool IsEnding() const { return host.IsEnding(); }
    // After every iteration of the main loop, outside any dispatch.
    void AfterMainIteration();
    void SignalQuit();
    // The teardown after the main loop: the control script's onClose when
    // the host asked to quit, then DeInit.
    void Finish();
    void DeInit();

    OSGK::Browser* GetPageBrowser();
    const char* GetUserAgent();
    bool IsRenderBrowser();
    std::string GetURL() const;
    // An absent name yields the empty string and leaves an empty entry.
    std::string GetParam(const std::string& name);
    // Runs a script in the page; "" without a page.
    std::string RunInBrowser(const std::string& code);

    // Cookies: the jar's path, the cookie domain of a URL (of the page for an
    // empty one), the page domain's cookies, and adding one.
    std::string GetCookieJar() const;
    std::string GetDomain(const std::string& u) const;
    std::string GetCookie();
    std::string SetCookie(const std::string& text);

    // Status events to the host.
    void SendEventToHost(const std::string& text);
    void PlaybackPaused();
    void PlaybackResumed();
    void PlayerProgress(int progress);
    void PlayTime(int time);
    void SetDuration(int duration);
    void ModeChange(int mode);
    // Sets up a width × height frame; a size that does not fit the frame
    // buffer is refused.
    bool ConfigChange(int width, int height);
    void SetCanPause(bool on);
    void SetCanSkip(bool on);
    void SetCanSetVolume(bool on);

    void SetRenderBrowser(bool on);

    // The frame buffer, for the copy routine and the drawing interposer.
    bool LockImageRender();
    void UnlockImageRender();
    uint8_t* GetImageRenderAddress() const;
    void PostImageUpdated();

private:
    PluginManager();

    // Start-up steps.
    StartupParameters RecordParameters(int count, const char* const* names, const char* const* values);
    bool AttachFrameBuffer();
    void PrepareCookieJar();
    void RemoveCookieJar();
    void InstallTimers();
    void ReadBrowserSettings();
    void EnterEngineDirectory();
    void CreateMainWindow();
    std::string BuildDefaultPreloaderUrl() const;
    std::string ParamOrEmpty(const char* name) const;
    void AnnounceStart();
    static gboolean ExpireTimersTimerCallback(gpointer data);

    // The host's cookie file (with the script's "useKestuCookies") and the
    // player's jar into the page.
    void ImportCookies();

    void SendEvent(protocol::EventType type, int32_t value = 0, int32_t second = 0);
    void DetachFrameBuffer();

    const ThreadAffinity mainThread;
    StatusEvents statusEvents{STDOUT_FILENO};
    CookieJar cookieJar;
    std::string ipcName;
    bool earlyTimers = false;
    key_t semKey = -1;
    size_t frameFileSize = 0;
    std::string frameFilePath;
    FrameOutput frameOutput;
    guint expireTimer = 0;
    ScriptPlayerBridge scriptPlayer;
    BrowserWrapper scriptHost;
    PageBrowsers browsers;
    PlayedPage page;
    PageSettings pageSettings;
    ControlScriptSettings scriptSettings;
    PagePainter painter{frameOutput, browsers, page, pageSettings, statusEvents};
    ControlScriptLoader controlScripts{scriptHost};
    PlayerChooser chooser{scriptHost, page, controlScripts, painter};
    DocumentLifecycle document{scriptHost, page, browsers, painter, chooser, controlScripts,
                               {[this] { return host.IsEnding(); }, [this] { SignalQuit(); }}};
    BuiltInControl builtInControl{scriptHost, statusEvents, [this] { SignalQuit(); }};
    CommandDispatcher dispatcher{scriptHost, builtInControl, [this] { SignalQuit(); }};
    HostLink host{statusEvents, cookieJar, [this](const std::string& line) { dispatcher.Run(line); }};
    std::map<std::string, std::string> params;
    // The page's own window, registered with the window manager as its main one.
    std::unique_ptr<KestuWindow> mainWindow;
};
