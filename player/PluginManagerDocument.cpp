// The page browser's load events and the page painter. The control script is
// not run inside the engine's callbacks: short one-shot timers do the work on
// the next turns of the main loop.
#include "PluginManager.h"

#include "osgk/Browser.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr guint kDocumentTimerMs = 100;
constexpr const char* kControlScriptMetaTag = "kestu-control";

} // namespace

void PluginManager::OnDocumentLoading()
{
    if (scriptHost.GetBoolKestuProp("multiDoc", false) || docLoadingTimer == 0)
        docLoadingTimer = g_timeout_add(kDocumentTimerMs, DocumentLoadingTimerCallback, this);
}

void PluginManager::OnDocumentLoaded()
{
    if (!scriptHost.GetBoolKestuProp("multiDoc", false) && docLoadedTimer != 0)
        return;
    docLoadedTimer = g_timeout_add(kDocumentTimerMs, DocumentLoadedTimerCallback, this);
    SetRenderBrowser(scriptHost.GetBoolKestuProp("renderBrowser", false));
    OSGK::SetVideoFromPage(scriptHost.GetBoolKestuProp("captureVideoFromPage", false));
    // One painter: a later document replaces the painter of the one before.
    painter.PaintAtPageRate();
}

void PluginManager::OnURLLoading(const char* url) {}

void PluginManager::OnURLLoaded(const char* url, int status)
{
    scriptHost.JSNotifyURL(url);
}

void PluginManager::OnPageLoadError(int code) {}

// The page is loaded again, and its next document is handled as the first:
// the control script sees it load, and the video window is looked for anew;
// not when the playback is ending (a page process ended for its memory).
void PluginManager::OnPageProcessEnded()
{
    if (ending != Ending::None)
        return;
    if (pageProcessEnds.RecordTooOften(g_get_monotonic_time())) {
        std::fprintf(stderr, "the page's engine process ended %zu times within %lld s; the playback ends\n",
                     pageProcessEnds.Count(), static_cast<long long>(kPageProcessEndsWindowMicroseconds / G_USEC_PER_SEC));
        SignalQuit();
        return;
    }
    std::fprintf(stderr, "the page's engine process ended; loading the page again\n");
    docLoadingTimer = 0;
    docLoadedTimer = 0;
    g_timeout_add(kDocumentTimerMs, ReloadPageCallback, this);
}

gboolean PluginManager::ReloadPageCallback(gpointer data)
{
    static_cast<PluginManager*>(data)->browsers.ReloadMain();
    return G_SOURCE_REMOVE;
}

gboolean PluginManager::DocumentLoadingTimerCallback(gpointer data)
{
    static_cast<PluginManager*>(data)->scriptHost.JSDocumentLoading();
    return G_SOURCE_REMOVE;
}

gboolean PluginManager::DocumentLoadedTimerCallback(gpointer data)
{
    static_cast<PluginManager*>(data)->DocumentLoaded();
    return G_SOURCE_REMOVE;
}

// From here on the page's own location stands for the page; an empty answer
// (no page, or the page did not answer) keeps the address the player had.
void PluginManager::DocumentLoaded()
{
    const std::string location = browsers.RunInPage("String(document.location)");
    if (!location.empty())
        page.url = location;
    scriptHost.JSDocumentLoaded();
    page.documentLoaded = true;
    if (scriptHost.GetBoolKestuProp("parseKestuTags", true))
        LoadPageNamedScript();
    chooser.StartLooking();
}

// The page may name its control script; it is loaded only over HTTP(S).
void PluginManager::LoadPageNamedScript()
{
    const std::string location = browsers.MetaTag(kControlScriptMetaTag);
    if (location.empty())
        return;
    controlScripts.LoadNamedByPage(location);
    chooser.ReadAutoChoose();
}


void PluginManager::AfterMainIteration()
{
    browsers.CollectRetired();
    painter.PaintIfPageChanged();
}
