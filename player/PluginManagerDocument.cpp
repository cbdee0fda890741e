// The loaded page: render-browser mode, the page painter, and the page's
// location once it has loaded.

#include "PluginManager.h"

#include "TestProperties.h"
#include "osgk/Browser.h"

#include <algorithm>

namespace {

constexpr guint kDocumentTimerMs = 100;

// A paint may come this much before its interval is over: an engine that
// repaints at the paint rate is then never a frame late.
constexpr gint64 kPaintToleranceMicroseconds = 2000;

} // namespace

void PluginManager::OnDocumentLoaded()
{
    if (!scriptHost.GetBoolKestuProp("multiDoc", false) && docLoadedTimer != 0)
        return;
    docLoadedTimer = g_timeout_add(kDocumentTimerMs, DocumentLoadedTimerCallback, nullptr);
    SetRenderBrowser(test_properties::Bool("renderBrowser", scriptHost.GetBoolKestuProp("renderBrowser", false)));
    // One painter: a later document replaces the painter of the one before.
    if (paintTimer != 0)
        g_source_remove(paintTimer);
    paintTimer = g_timeout_add(static_cast<guint>(PaintIntervalMs()), PaintBrowserMainTimerCallback, nullptr);
}

gboolean PluginManager::DocumentLoadedTimerCallback(gpointer data)
{
    GetInstance()->DocumentLoaded();
    return G_SOURCE_REMOVE;
}

// From here on the page's own location stands for the page.
void PluginManager::DocumentLoaded()
{
    if (mainBrowser) {
        const std::string location = mainBrowser->EvaluateJavascript("document.location");
        if (!location.empty())
            url = location;
    }
    documentLoaded = true;
}

// 1000 / browserFps; a rate below 1 paints once a second, and the page is
// never painted more often than every millisecond.
int PluginManager::PaintIntervalMs() const
{
    const int framesPerSecond = test_properties::Int("browserFps", browserFps);
    return std::max(1, 1000 / std::max(1, framesPerSecond));
}

// The painter paints at its interval; a page that changed in between is
// painted as soon as the interval since the last paint is over, so frames
// are taken when the engine draws them rather than on the painter's beat.
bool PluginManager::PagePaintDue()
{
    if (paintTimer == 0 || !renderBrowser || !documentLoaded || preloaderBrowser || !mainBrowser)
        return false;
    const gint64 interval = static_cast<gint64>(PaintIntervalMs()) * 1000 - kPaintToleranceMicroseconds;
    return g_get_monotonic_time() - lastPagePaint >= interval && BrowserHasNewPixels(mainBrowser);
}

void PluginManager::AfterMainIteration()
{
    pageEngine.CollectRetired();
    if (PagePaintDue())
        PaintBrowserMain();
}
