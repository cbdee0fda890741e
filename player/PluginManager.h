#pragma once

#include "osgk/BrowserEventCallback.h"
#include "BrowserWrapper.h"
#include "CookieJar.h"
#include "CommandReader.h"
#include "ElementWindows.h"
#include "FrameOutput.h"
#include "IKestuWindowsListener.h"
#include "IRegionLocker.h"
#include "IpcEvent.h"
#include "PageEngine.h"
#include "PlayerSelection.h"
#include "Protocol.h"

#include <glib.h>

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
class PluginManager : public BrowserEventCallback, public IKestuWindowsListener, public IRegionLocker {
public:
    static PluginManager* GetInstance();
    ~PluginManager() override;
    bool LockRegion() override;
    void UnlockRegion(bool updated) override;
    void NewWindow(KestuWindow* window) override;
    void PreCreateWindow(KestuWindow* window) override;

    // Page events of the page browser.
    void OnDocumentLoading() override;
    void OnDocumentLoaded() override;
    void OnURLLoading(const char* url) override;
    void OnURLLoaded(const char* url, int status) override;
    void OnPageLoadError(int code) override;
    void OnPageProcessEnded() override;
    static gboolean DocumentLoadingTimerCallback(gpointer data);
    static gboolean DocumentLoadedTimerCallback(gpointer data);

    // Picking the plug-in window that shows the video.
    void ChooseBestPlayer();
    static gboolean VerifyPlayingWidgetTimerCallback(gpointer data);
    static gboolean SettleTickCallback(gpointer data);

    void Init(int count, const char* const* names, const char* const* values);
    // One tick of the main loop; false ends the loop.
    bool HandleEvents();
    // After every iteration of the main loop, outside any dispatch.
    void AfterMainIteration();
    void SignalQuit();
    void DeInit();

    // The state monitor; re-entrant.
    void Lock();
    void Unlock();
    BrowserWrapper* GetBrowser();
    OSGK::Browser* GetXulBrowser();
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
    static gboolean ProcessInputTimerCallback(gpointer data);
    bool ProcessCommands();
    // False for "STOP".
    bool ProcessCommand(const std::string& line);

    // Status events to the host.
    void SendEventToFlashClient(const std::string& text);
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
    void ForceRender();
    void SetRenderBrowser(bool on);
    void RenderWidgets();
    void RenderPreloader();
    static gboolean PaintBrowserMainTimerCallback(gpointer data);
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

    // Engine seams, filled in by the page engine.
    void LoadDomainActions(const std::string& source);
    void StartEngine();
    void StartPreloaderBrowser();
    void ImportCookies();
    void ApplyBrowserPreferences();
    void ReadUserAgent();
    void NavigateBrowsers(const std::string& preloaderUrl);
    void NavigateMainBrowserToBlank();
    void InvalidateMainBrowser();
    void DeleteMainBrowser();
    void DeletePreloaderBrowser();
    bool BrowserHasNewPixels(OSGK::Browser* browser);
    const uint8_t* LockBrowserPixels(OSGK::Browser* browser);
    // The size of the pixels LockBrowserPixels hands out.
    void BrowserPixelSize(OSGK::Browser* browser, int& width, int& height);
    void UnlockBrowserPixels(OSGK::Browser* browser, const uint8_t* pixels);

    // The page painter.
    int PaintIntervalMs() const;
    bool PagePaintDue();

    // Commands.
    void QueueCommands(std::vector<std::string>&& lines);
    static gboolean DrainCommandsCallback(gpointer data);
    void DeliverKey(const std::string& line, int code);
    void DeliverClick(const std::string& line, int x, int y);
    void DeliverMove(const std::string& line, int x, int y);
    void RaiseScriptEvent(const std::string& line, const protocol::Command& command,
                          std::unique_lock<std::recursive_mutex>& state);
    void OnCommandSilence();
    [[noreturn]] void EndProcessNow();

    // Frames.
    void SendEvent(protocol::EventType type, int32_t value = 0, int32_t second = 0);
    std::vector<KestuWindow*> WindowsToCompose(KestuWindowManager* manager) const;
    void RecordShownWindow(KestuWindow* window);
    void PaintBrowserMain();
    bool WritePixelsToFrame(const PixelBlock& block);
    PixelBlock PageAtBrowserSize(const PixelBlock& page);
    void ShowPageInMainWindow(const PixelBlock& page);
    void DetachFrameBuffer();

    // The page's document.
    void DocumentLoaded();
    void LoadPageNamedScript();
    void RestartPaintTimer(guint intervalMs);
    void RemoveVerifyTimer();
    static gboolean ReloadPageCallback(gpointer data);
    bool PageProcessEndsTooOften();

    // Selection.
    void ShowChosenWindow(KestuWindow* chosen, KestuWindow* active);
    bool ScriptLeavesChoiceToPlayer();
    bool ChoiceWaitsForVideo(const KestuWindow* active);
    player_selection::Choice SelectWindow(const std::vector<KestuWindow*>& windows, KestuWindow* active);
    void WatchForSettledWindows();
    bool SettleTick();

    CookieJar cookieJar;
    std::string url;
    std::string ipcName;
    std::atomic<bool> quitRequested{false};
    bool documentLoaded = false;
    bool actionsLoaded = false;
    bool renderBrowser = false;
    bool autoChoosePlayer = true;
    bool earlyTimers = false;
    int browserWidth = 1280;
    int browserHeight = 720;
    int preloaderWidth = 640;
    int preloaderHeight = 360;
    // The page at browserWidth × browserHeight, when the control script has
    // resized it to another size.
    std::vector<uint8_t> pageAtBrowserSize;
    bool contentRendered = false;
    key_t semKey = -1;
    size_t frameFileSize = 0;
    std::string frameFilePath;
    FrameOutput frameOutput;
    // The frame geometry of the last ConfigChange.
    int frameWidth = 0;
    int frameHeight = 0;
    guint inputTimer = 0;
    guint verifyTimer = 0;
    guint settleTimer = 0;
    player_selection::SettleClock settleClock{player_selection::kSettleMicroseconds};
    // The serial of the window the player chose itself last (0: none).
    uint64_t automaticChoice = 0;
    guint paintTimer = 0;
    guint expireTimer = 0;
    guint docLoadedTimer = 0;
    guint docLoadingTimer = 0;
    bool useXComposite;
    BrowserWrapper scriptHost;
    std::recursive_mutex stateMonitor;
    std::recursive_mutex queueMonitor;
    ElementWindows elementWindows;
    PageEngine pageEngine;
    OSGK::Browser* mainBrowser = nullptr;
    OSGK::Browser* preloaderBrowser = nullptr;
    std::string userAgent;
    bool browserMode = false;
    // When the page pixels were last copied (monotonic microseconds).
    gint64 lastPagePaint = 0;
    // When the page's engine process ended lately (monotonic microseconds).
    std::vector<gint64> pageProcessEnds;
    int browserFps = 10;
    std::map<std::string, std::string> params;
    std::vector<std::string> commandQueue;
    // Commands run on the main thread only, one at a time, in order: a
    // nested main-loop iteration inside a command does not start the next.
    bool runningCommands = false;
    std::atomic<bool> drainScheduled{false};
    std::unique_ptr<CommandReader> commandReader;
};
