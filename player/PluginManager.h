#pragma once

#include "BrowserWrapper.h"
#include "CookieJar.h"
#include "DocumentLifecycle.h"
#include "CommandQueue.h"
#include "CommandReader.h"
#include "FrameOutput.h"
#include "IKestuWindowsListener.h"
#include "IRegionLocker.h"
#include "IpcEvent.h"
#include "ControlScriptLoader.h"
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
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace OSGK {
class Browser;
}
class KestuWindow;
class KestuWindowManager;
class StartupParameters;

// The player: start-up, the host's commands, status events to the host, and
// the frames it composes into the host's shared frame buffer.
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
    // After every iteration of the main loop, outside any dispatch.
    void AfterMainIteration();
    void SignalQuit();
    // The teardown after the main loop: the control script's onClose when
    // the host asked to quit, then DeInit.
    void Finish();
    void DeInit();

    BrowserWrapper* GetBrowser();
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

    // Commands from the host.
    // False for "STOP".
    bool ProcessCommand(const std::string& line);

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

    // The frame buffer.
    bool LockImageRender();
    void UnlockImageRender();
    uint8_t* GetImageRenderAddress() const;
    void PostImageUpdated();
    void SetRenderBrowser(bool on);
    static gboolean ExpireTimersTimerCallback(gpointer data);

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
    void StartCommandReader();
    void StartIdleInputWatch();

    // The host's cookie file (with the script's "useKestuCookies") and the
    // player's jar into the page.
    void ImportCookies();

    // Commands.
    void DeliverKey(const std::string& line, int code);
    void DeliverClick(const std::string& line, int x, int y);
    void DeliverMove(const std::string& line, int x, int y);
    void RaiseScriptEvent(const std::string& line, const protocol::Command& command);
    void OnCommandSilence();
    // On the reader thread: the host is gone. The main loop is woken to end
    // and tear down; should it not return within kEndFallback, the process
    // ends from here without the teardown.
    void EndWithoutHost();

    // Frames.
    void SendEvent(protocol::EventType type, int32_t value = 0, int32_t second = 0);
    void DetachFrameBuffer();

    // Everything but OnCommandSilence and EndWithoutHost (the
    // command reader thread) and SendEventToHost (either) runs on the main
    // thread, which makes the player.
    ThreadAffinity mainThread;
    StatusEvents statusEvents{STDOUT_FILENO};
    CookieJar cookieJar;
    std::string ipcName;
    // Why the main loop is to end: set by the command reader thread or a
    // command, read by the main thread.
    enum class Ending { None, Quit, HostGone };
    std::atomic<Ending> ending{Ending::None};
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
    PagePainter painter{frameOutput, browsers, page, pageSettings, statusEvents};
    ControlScriptLoader controlScripts{scriptHost};
    PlayerChooser chooser{scriptHost, page, controlScripts, painter};
    DocumentLifecycle document{scriptHost, page, browsers, painter, chooser, controlScripts,
                               {[this] { return ending != Ending::None; }, [this] { SignalQuit(); }}};
    bool browserMode = false;
    std::map<std::string, std::string> params;
    CommandQueue commands{[this](const std::string& line) { ProcessCommand(line); }};
    std::unique_ptr<CommandReader> commandReader;
};
