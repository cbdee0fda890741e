// SPDX-License-Identifier: LGPL-2.1-or-later
#include "PluginManager.h"

#include "KestuWindow.h"
#include "ControlScriptSettings.h"
#include "KestuWindowManager.h"
#include "PrivateParams.h"
#include "StartupParameters.h"
#include "TimelineMarks.h"
#include "UrlCoding.h"

#include "osgk/osgk_embedding.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The host is silent for longer than this: the player ends.
constexpr std::chrono::milliseconds kSilenceLimit(10000);

// Adds O_NONBLOCK to the descriptor's existing flags rather than replacing them. If the flags
// cannot be read, the descriptor is left as it is.
void SetNonBlocking(int fd)
{
    const int flags = fcntl(fd, F_GETFL);
    if (flags != -1)
        fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

} // namespace

// Start-up runs once, in this order: parameters, control script, frame buffer, cookie jar, timers,
// display, engine, main window, preloader, then navigation. If the frame buffer cannot be
// attached, the player only waits for its input to end. Any failure after that is reported and the
// player is asked to quit.
void PluginManager::Init(int count, const char* const* names, const char* const* values)
{
    mainThread.Check();
    // Standard input becomes non-blocking before anything reads it, so reading the host's messages
    // never stalls the thread that reads them.
    SetNonBlocking(STDIN_FILENO);
    const StartupParameters parameters = RecordParameters(count, names, values);
    const std::optional<std::string>& jsActions = parameters.JsActions();
    const bool hasSource = parameters.Source().has_value();
    // Actions the host passed in go to the script host. Without them it starts with none, and a
    // site's control script may be loaded below.
    scriptHost.Init(jsActions ? jsActions->c_str() : nullptr);
    // A site's script is looked up only when a source URL was given and the host supplied no
    // actions, or empty ones.
    if (hasSource && (!jsActions || jsActions->empty()))
        controlScripts.LoadForSite(page.url);
    if (hasSource && controlScripts.IsLoaded()) {
        // A loaded control script may rewrite the source. "src" in params is updated with it, so
        // GetParam reports the same URL the page navigates to.
        page.url = scriptHost.RewriteSrc(page.url);
        params["src"] = page.url;
    }
    MarkTimeline("control script loaded");
    chooser.ReadAutoChoose();
    // The settings are read here, before JSInitialize, and again at 302, after it. earlyTimers and
    // the browser and preloader sizes are taken from this first reading and are not refreshed by
    // the second.
    scriptSettings.ReadFrom(scriptHost);
    earlyTimers = scriptSettings.earlyTimers;

    // Without the host's frame buffer nothing can be shown. So no engine is started, and the
    // player only watches its input for the end.
    if (!AttachFrameBuffer()) {
        host.WatchForEndOfInput();
        return;
    }
    // The jar must exist before ImportCookies (294), which hands its path to the browsers.
    PrepareCookieJar();
    InstallTimers();
    KestuWindowManager::GetInstance();

    ReadBrowserSettings();
    // BuildDefaultPreloaderUrl (291) reads the current directory, so the default preloader path is
    // resolved from the directory entered here. A failed chdir is only reported, and start-up goes
    // on from the old directory.
    EnterEngineDirectory();
    // As late as it can be: the private display started with the process.
    MarkTimeline("display wanted");
    if (!osgk_display_open()) {
        std::fprintf(stderr, "no display opens: the playback ends\n");
        SignalQuit();
        return;
    }
    MarkTimeline("toolkit ready");
    // The callback covers engine failures after a successful start: it writes the reason to
    // standard error and asks the player to quit.
    const bool engineStarted = browsers.Start(pageSettings.browserWidth, pageSettings.browserHeight, scriptSettings.keepProfile,
                                              [this](const std::string& reason) {
                                                  std::fprintf(stderr, "%s\n", reason.c_str());
                                                  SignalQuit();
                                              });
    // Its reason is on the standard error already; without pages there is
    // nothing to play.
    if (!engineStarted) {
        std::fprintf(stderr, "no page engine: the playback ends\n");
        SignalQuit();
        return;
    }
    MarkTimeline("engine and page view made");
    CreateMainWindow();
    pageSettings.preloaderWidth = scriptSettings.page.preloaderWidth;
    pageSettings.preloaderHeight = scriptSettings.page.preloaderHeight;
    // A preloader named by the script wins over the default. value_or evaluates its argument
    // first, so the default URL is built either way. An empty result means no preloader at all.
    const std::string preloaderUrl = scriptSettings.preloader.value_or(BuildDefaultPreloaderUrl());
    if (!preloaderUrl.empty())
        browsers.StartPreloader(pageSettings.preloaderWidth, pageSettings.preloaderHeight);
    ImportCookies();
    browsers.ApplyPreferences();

    // The host is first told the size of what is shown first: the preloader's when there is one,
    // otherwise the page browser's.
    if (preloaderUrl.empty())
        ConfigChange(pageSettings.browserWidth, pageSettings.browserHeight);
    else
        ConfigChange(pageSettings.preloaderWidth, pageSettings.preloaderHeight);
    scriptHost.JSInitialize();
    scriptSettings.ReadFrom(scriptHost);
    MarkTimeline("control script initialised");
    browsers.ReadUserAgent();

    KestuWindowManager* manager = KestuWindowManager::GetInstance();
    manager->RegisterListener(this);
    manager->SetGlobalLocker(this);
    // The start event goes out only after the engine, the main window and the window-manager
    // registration are in place, and just before navigation.
    AnnounceStart();
    browsers.AllowWebGL(scriptSettings.enableWebGL);
    browsers.Navigate(page.url, preloaderUrl, &document);
    MarkTimeline("page navigated");
    // Reading the host comes last. If the host stays silent longer than kSilenceLimit (10 s), the
    // player ends.
    host.StartReading(kSilenceLimit);
}

// Command-line parameters first, then those handed over privately; the
// private channel is cleared so that the engine's children do not inherit it.
StartupParameters PluginManager::RecordParameters(int count, const char* const* names, const char* const* values)
{
    // Record overwrites a name seen before, so a privately handed value replaces a command-line
    // value of the same name.
    StartupParameters parameters;
    for (int i = 0; i < count; ++i)
        parameters.Record(names[i], values[i]);
    if (const char* privateParams = std::getenv(kPrivateParamsVariable)) {
        for (const auto& pair : DecodePrivateParams(privateParams))
            parameters.Record(pair.first, pair.second);
        unsetenv(kPrivateParamsVariable);
    }

    // params gets the decoded values, with "type" always present ("text/html" by default) and
    // "src" set from either "src" or "source".
    params = parameters.Values();
    if (parameters.Source())
        page.url = *parameters.Source();
    semKey = parameters.SemaphoreKey();
    frameFilePath = parameters.FramePath();
    frameFileSize = parameters.FrameSize();
    ipcName = parameters.IpcName();
    return parameters;
}

// Opens the frame-signal queue and attaches the host's semaphore and
// frame-buffer file. A file shorter than the size the host named is refused:
// writing past its end would kill the player.
bool PluginManager::AttachFrameBuffer()
{
    return frameOutput.Attach(semKey, frameFilePath, frameFileSize, ipcName, FrameHeaderLayoutFromEnvironment());
}

void PluginManager::InstallTimers()
{
    // Fires every 100 ms and returns TRUE each time, so it never stops. Script timers expire only
    // after the document has loaded, unless earlyTimers is set.
    expireTimer = g_timeout_add(100, ExpireTimersTimerCallback, this);
}

gboolean PluginManager::ExpireTimersTimerCallback(gpointer data)
{
    PluginManager* manager = static_cast<PluginManager*>(data);
    if (manager->page.documentLoaded || manager->earlyTimers)
        manager->scriptHost.ExpireTimers();
    return TRUE;
}

void PluginManager::ReadBrowserSettings()
{
    pageSettings.browserFps = scriptSettings.page.browserFps;
    pageSettings.browserWidth = scriptSettings.page.browserWidth;
    pageSettings.browserHeight = scriptSettings.page.browserHeight;
}

void PluginManager::EnterEngineDirectory()
{
    if (chdir(KESTU_ENGINE_DIR) != 0)
        std::fprintf(stderr, "cannot enter the engine directory %s: %s\n", KESTU_ENGINE_DIR, std::strerror(errno));
}

// The page's own window; the first window created, so never listed as a
// plug-in window.
void PluginManager::CreateMainWindow()
{
    mainWindow = std::make_unique<KestuWindow>();
    mainWindow->Create(0, 0, pageSettings.browserWidth, pageSettings.browserHeight);
    KestuWindowManager::GetInstance()->SetMainWindow(mainWindow.get());
}

std::string PluginManager::ParamOrEmpty(const char* name) const
{
    const auto found = params.find(name);
    return found != params.end() ? found->second : std::string();
}

// The preloader page lies in the player's start directory, two levels above
// the engine directory; its query carries what the host said of the clip.
std::string PluginManager::BuildDefaultPreloaderUrl() const
{
    char directory[PATH_MAX];
    const std::string cwd = getcwd(directory, sizeof directory) ? directory : "";
    // Free-text values and the page URL are URL-encoded. ks-lang, ks-season and ks-episode go in
    // exactly as given.
    return "file://" + cwd + "/../../preloader.html?title=" + URLEncode(ParamOrEmpty("ks-title")) +
           "&page.url=" + URLEncode(page.url) + "&lang=" + ParamOrEmpty("ks-lang") +
           "&show=" + URLEncode(ParamOrEmpty("ks-show")) + "&season=" + ParamOrEmpty("ks-season") +
           "&episode=" + ParamOrEmpty("ks-episode") + "&plot=" + URLEncode(ParamOrEmpty("ks-plot")) +
           "&plot2=" + URLEncode(ParamOrEmpty("ks-plot2")) + "&studio=" + URLEncode(ParamOrEmpty("ks-studio")) +
           "&thumb=" + URLEncode(ParamOrEmpty("ks-thumb"));
}

void PluginManager::AnnounceStart()
{
    protocol::Event startEvent;
    startEvent.type = protocol::EventType::Start;
    const std::string start = protocol::FormatEvent(startEvent);
    (void)!write(STDERR_FILENO, start.data(), start.size());
    SendEventToHost(start);
}
