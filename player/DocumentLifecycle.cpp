// SPDX-License-Identifier: LGPL-2.1-or-later
#include "DocumentLifecycle.h"

#include "BrowserWrapper.h"
#include "ControlScriptLoader.h"
#include "PageBrowsers.h"
#include "PagePainter.h"
#include "PlayedPage.h"
#include "PlayerChooser.h"
#include "TimelineMarks.h"
#include "osgk/Browser.h"

#include <cstdio>

namespace {

constexpr guint kDocumentTimerMs = 100;
// The page's elements are reported at its load event, before the engine
// tells of the load: the loaded document is handled on the next turn.
constexpr guint kDocumentLoadedTimerMs = 0;
constexpr const char* kControlScriptMetaTag = "kestu-control";

} // namespace

DocumentLifecycle::DocumentLifecycle(BrowserWrapper& scriptHost, PlayedPage& page, PageBrowsers& browsers,
                                     PagePainter& painter, PlayerChooser& chooser,
                                     ControlScriptLoader& controlScripts, Playback playback)
    : scriptHost(scriptHost), page(page), browsers(browsers), painter(painter), chooser(chooser),
      controlScripts(controlScripts), playback(std::move(playback))
{
}

DocumentLifecycle::~DocumentLifecycle()
{
    if (notifySource)
        g_source_remove(notifySource);
}

void DocumentLifecycle::OnDocumentLoading()
{
    mainThread.Check();
    MarkTimeline("document loading");
    if (scriptHost.GetBoolKestuProp("multiDoc", false) || docLoadingTimer == 0)
        docLoadingTimer = g_timeout_add(kDocumentTimerMs, DocumentLoadingTimerCallback, this);
}

void DocumentLifecycle::OnDocumentLoaded()
{
    mainThread.Check();
    MarkTimeline("document loaded");
    if (!scriptHost.GetBoolKestuProp("multiDoc", false) && docLoadedTimer != 0)
        return;
    docLoadedTimer = g_timeout_add(kDocumentLoadedTimerMs, DocumentLoadedTimerCallback, this);
    painter.SetRenderBrowser(scriptHost.GetBoolKestuProp("renderBrowser", false));
    OSGK::SetVideoFromPage(scriptHost.GetBoolKestuProp("captureVideoFromPage", false));
    // One painter: a later document replaces the painter of the one before.
    painter.PaintAtPageRate();
}

// At the default priority, as the document timers are, so that an address
// loaded before the document's load event is told before it. The source
// stays registered while it runs: addresses loaded meanwhile (the script
// may wait for the page) join this run, in order.
void DocumentLifecycle::OnURLLoaded(const char* url, int status)
{
    mainThread.Check();
    loadedUrls.emplace_back(url ? url : "");
    if (!notifySource)
        notifySource = g_idle_add_full(G_PRIORITY_DEFAULT, NotifyLoadedUrlsCallback, this, nullptr);
}

gboolean DocumentLifecycle::NotifyLoadedUrlsCallback(gpointer data)
{
    auto* self = static_cast<DocumentLifecycle*>(data);
    while (!self->loadedUrls.empty()) {
        const std::string url = std::move(self->loadedUrls.front());
        self->loadedUrls.pop_front();
        self->scriptHost.JSNotifyURL(url.c_str());
    }
    self->notifySource = 0;
    return G_SOURCE_REMOVE;
}

// The page is loaded again, and its next document is handled as the first:
// the control script sees it load, and the video window is looked for anew;
// not when the playback is ending (a page process ended for its memory).
void DocumentLifecycle::OnPageProcessEnded()
{
    mainThread.Check();
    if (playback.isEnding())
        return;
    if (pageProcessEnds.RecordTooOften(g_get_monotonic_time())) {
        std::fprintf(stderr, "the page's engine process ended %zu times within %lld s; the playback ends\n",
                     pageProcessEnds.Count(),
                     static_cast<long long>(kPageProcessEndsWindowMicroseconds / G_USEC_PER_SEC));
        playback.end();
        return;
    }
    std::fprintf(stderr, "the page's engine process ended; loading the page again\n");
    docLoadingTimer = 0;
    docLoadedTimer = 0;
    g_timeout_add(kDocumentTimerMs, ReloadPageCallback, this);
}

gboolean DocumentLifecycle::ReloadPageCallback(gpointer data)
{
    static_cast<DocumentLifecycle*>(data)->browsers.ReloadMain();
    return G_SOURCE_REMOVE;
}

gboolean DocumentLifecycle::DocumentLoadingTimerCallback(gpointer data)
{
    static_cast<DocumentLifecycle*>(data)->scriptHost.JSDocumentLoading();
    return G_SOURCE_REMOVE;
}

gboolean DocumentLifecycle::DocumentLoadedTimerCallback(gpointer data)
{
    static_cast<DocumentLifecycle*>(data)->DocumentLoaded();
    return G_SOURCE_REMOVE;
}

// From here on the page's own location stands for the page; without a page
// the player keeps the address it had.
void DocumentLifecycle::DocumentLoaded()
{
    const std::string location = browsers.MainLocation();
    if (!location.empty())
        page.url = location;
    scriptHost.JSDocumentLoaded();
    MarkTimeline("control script told of the document");
    page.documentLoaded = true;
    if (scriptHost.GetBoolKestuProp("parseKestuTags", true))
        LoadPageNamedScript();
    chooser.StartLooking();
}

void DocumentLifecycle::LoadPageNamedScript()
{
    const std::string location = browsers.MetaTag(kControlScriptMetaTag);
    if (location.empty())
        return;
    controlScripts.LoadNamedByPage(location);
    chooser.ReadAutoChoose();
}
