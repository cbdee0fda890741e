// The page browser's load events. The control script is not run inside the
// engine's callbacks: short one-shot timers do the work on the next turns of
// the main loop.
#include "PluginManager.h"

#include "UrlFetch.h"
#include "osgk/Browser.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr guint kDocumentEventDelayMs = 100;
constexpr guint kVerifyIntervalMs = 2000;
constexpr const char* kControlScriptMetaTag = "kestu-control";

// browserFps frames a second; a rate below 1 paints once a second, and the
// interval never drops to 0, which would paint on every turn of the loop.
guint PaintIntervalMs(int browserFps)
{
    return static_cast<guint>(std::max(1000 / std::max(browserFps, 1), 1));
}

} // namespace

void PluginManager::OnDocumentLoading()
{
    if (scriptHost.GetBoolKestuProp("multiDoc", false) || docLoadingTimer == 0)
        docLoadingTimer = g_timeout_add(kDocumentEventDelayMs, DocumentLoadingTimerCallback, nullptr);
}

void PluginManager::OnDocumentLoaded()
{
    if (!scriptHost.GetBoolKestuProp("multiDoc", false) && docLoadedTimer != 0)
        return;
    docLoadedTimer = g_timeout_add(kDocumentEventDelayMs, DocumentLoadedTimerCallback, nullptr);
    SetRenderBrowser(scriptHost.GetBoolKestuProp("renderBrowser", false));
    RestartPaintTimer(PaintIntervalMs(browserFps));
}

void PluginManager::OnURLLoading(const char* url) {}

void PluginManager::OnURLLoaded(const char* url, int status)
{
    scriptHost.JSNotifyURL(url);
}

void PluginManager::OnPageLoadError(int code) {}

// The page is loaded again, and its next document is handled as the first:
// the control script sees it load, and the video window is looked for anew.
void PluginManager::OnPageProcessEnded()
{
    std::fprintf(stderr, "the page's engine process ended; loading the page again\n");
    docLoadingTimer = 0;
    docLoadedTimer = 0;
    g_timeout_add(kDocumentEventDelayMs, ReloadPageCallback, nullptr);
}

gboolean PluginManager::ReloadPageCallback(gpointer data)
{
    PluginManager* manager = GetInstance();
    if (manager->mainBrowser)
        manager->mainBrowser->Reload();
    return FALSE;
}

gboolean PluginManager::DocumentLoadingTimerCallback(gpointer data)
{
    GetInstance()->scriptHost.JSDocumentLoading();
    return FALSE;
}

gboolean PluginManager::DocumentLoadedTimerCallback(gpointer data)
{
    GetInstance()->DocumentLoaded();
    return FALSE;
}

// An empty answer (no page, or the page did not answer) keeps the address
// the player had.
void PluginManager::DocumentLoaded()
{
    const std::string location = mainBrowser ? mainBrowser->EvaluateJavascript("document.location") : "";
    if (!location.empty())
        url = location;
    scriptHost.JSDocumentLoaded();
    documentLoaded = true;
    if (scriptHost.GetBoolKestuProp("parseKestuTags", true))
        LoadPageNamedScript();
    RemoveVerifyTimer();
    verifyTimer = g_timeout_add(kVerifyIntervalMs, VerifyPlayingWidgetTimerCallback, nullptr);
}

// The page may name its control script; it is loaded only over HTTP(S).
void PluginManager::LoadPageNamedScript()
{
    const std::string location = mainBrowser ? mainBrowser->GetMetaTag(kControlScriptMetaTag) : "";
    if (location.empty())
        return;
    if (!url_fetch::IsPageScriptLocationAllowed(location))
        std::fprintf(stderr, "control script <%s> named by the page refused: only http and https are loaded\n",
                     location.c_str());
    else if (scriptHost.InitActions(location.c_str()))
        actionsLoaded = true;
    autoChoosePlayer = scriptHost.GetBoolKestuProp("autoChoosePlayer", true);
}

void PluginManager::RestartPaintTimer(guint intervalMs)
{
    if (paintTimer)
        g_source_remove(paintTimer);
    paintTimer = g_timeout_add(intervalMs, PaintBrowserMainTimerCallback, nullptr);
}

void PluginManager::RemoveVerifyTimer()
{
    if (verifyTimer)
        g_source_remove(verifyTimer);
    verifyTimer = 0;
}
