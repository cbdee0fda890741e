// SPDX-License-Identifier: LGPL-2.1-or-later
#include "PagePainter.h"

#include "CompositingMode.h"
#include "KestuWindow.h"
#include "KestuWindowManager.h"
#include "PageBrowsers.h"
#include "PageSettings.h"
#include "PixelCopy.h"
#include "PlayedPage.h"
#include "PluginImageCopy.h"
#include "StatusEvents.h"

#include <cairo-xlib.h>
#include <gdk/gdkx.h>

#include <algorithm>
#include <cstdio>

namespace {

// A paint may come this much before its interval is over: an engine that
// repaints at the paint rate is then never a frame late.
constexpr gint64 kPaintToleranceMicroseconds = 2000;

} // namespace

PagePainter::PagePainter(FrameOutput& frame, PageBrowsers& browsers, const PlayedPage& page,
                         const PageSettings& settings, StatusEvents& events)
    : frame(frame), browsers(browsers), playedPage(page), settings(settings), events(events),
      useXComposite(UseXCompositeFromEnvironment())
{
    browsers.Windows().SetResizeListener(
        [this](KestuWindow& window, int oldWidth, int oldHeight) { FollowResizedWindow(window, oldWidth, oldHeight); });
}

PagePainter::~PagePainter()
{
    if (paintTimer)
        g_source_remove(paintTimer);
}

// The frame pixels take the new geometry and are cleared. The host reads
// the size from the event, so a size that does not fit the frame buffer is
// neither set up nor announced; the preloader, whose picture the frame no
// longer holds, is stopped either way.
bool PagePainter::ConfigChange(int width, int height)
{
    mainThread.Check();
    if (!frame.Fits(width, height)) {
        std::fprintf(stderr, "CONFIG %d %d refused: it does not fit the frame buffer\n", width, height);
        if (browsers.Preloader())
            browsers.DeletePreloader();
        return false;
    }
    if (browsers.Preloader() && (width != settings.preloaderWidth || height != settings.preloaderHeight))
        browsers.DeletePreloader();
    const bool locked = frame.Lock();
    KestuWindowManager::GetInstance()->SetGlobalSurface(frame.Pixels(), width * 4, height);
    frame.SetUp(width, height);
    frameWidth = width;
    frameHeight = height;
    events.Send(protocol::EventType::Config, width, height);
    if (locked)
        frame.Unlock();
    return true;
}

// Windows rendering in place show the page, whose size is the view's.
void PagePainter::FollowResizedWindow(KestuWindow& window, int oldWidth, int oldHeight)
{
    mainThread.Check();
    if (renderBrowser || !window.IsActive() || oldWidth != frameWidth || oldHeight != frameHeight ||
        window.GetWidth() <= 0 || window.GetHeight() <= 0)
        return;
    ConfigChange(window.GetWidth(), window.GetHeight());
}

void PagePainter::SetRenderBrowser(bool on)
{
    mainThread.Check();
    renderBrowser = on;
    KestuWindowManager::GetInstance()->SetRenderInPlace(on);
    if (on && browsers.Main())
        browsers.InvalidateMain();
}

void PagePainter::PaintAtPageRate()
{
    PaintEvery(static_cast<guint>(PaintIntervalMs()));
}

void PagePainter::PaintEvery(guint intervalMs)
{
    mainThread.Check();
    if (paintTimer)
        g_source_remove(paintTimer);
    paintTimer = g_timeout_add(intervalMs, PaintBrowserMainTimerCallback, this);
}

gboolean PagePainter::PaintBrowserMainTimerCallback(gpointer data)
{
    static_cast<PagePainter*>(data)->PaintBrowserMain();
    return TRUE;
}

// 1000 / browserFps; a rate below 1 paints once a second, and the page is
// never painted more often than every millisecond.
int PagePainter::PaintIntervalMs() const
{
    return std::max(1, 1000 / std::max(1, settings.browserFps));
}

void PagePainter::Tick()
{
    mainThread.Check();
    RenderWidgets();
    if (browsers.Preloader())
        RenderPreloader();
}

void PagePainter::PaintIfPageChanged()
{
    mainThread.Check();
    if (PagePaintDue())
        PaintBrowserMain();
}

// The painter paints at its interval; a page that changed in between is
// painted as soon as the interval since the last paint is over, so frames
// are taken when the engine draws them rather than on the painter's beat.
bool PagePainter::PagePaintDue()
{
    if (paintTimer == 0 || !renderBrowser || !playedPage.documentLoaded || browsers.Preloader() || !browsers.Main())
        return false;
    const gint64 interval = static_cast<gint64>(PaintIntervalMs()) * 1000 - kPaintToleranceMicroseconds;
    return g_get_monotonic_time() - lastPagePaint >= interval && PageBrowsers::HasNewPixels(browsers.Main());
}

void PagePainter::RenderWidgets()
{
    if (!frame.IsAttached() || (!playedPage.documentLoaded && renderBrowser))
        return;
    if (compositor.Compose(renderBrowser))
        contentRendered = true;
}

void PagePainter::PaintBrowserMain()
{
    OSGK::Browser* mainBrowser = browsers.Main();
    contentRendered = playedPage.documentLoaded && mainBrowser && renderBrowser;
    if (!mainBrowser || browsers.Preloader() || !playedPage.documentLoaded)
        return;
    if (PageBrowsers::HasNewPixels(mainBrowser)) {
        lastPagePaint = g_get_monotonic_time();
        const uint8_t* pixels = PageBrowsers::LockPixels(mainBrowser);
        if (renderBrowser) {
            KestuWindowManager::ScopedLock registry(KestuWindowManager::GetInstance());
            const bool locked = frame.Lock();
            // The control script may have resized the page (browser.resize):
            // its buffer has a size of its own.
            int pageWidth = 0, pageHeight = 0;
            PageBrowsers::PixelSize(mainBrowser, pageWidth, pageHeight);
            const PixelBlock page = {pixels, pageWidth, pageHeight, pageWidth * 4};
            if (useXComposite) {
                ShowPageInMainWindow(page);
                frame.MarkChanged();
            } else
                frame.Write(PageAtBrowserSize(page));
            DrawWindowsOverPage();
            if (locked)
                frame.Unlock();
            KestuWindowManager::GetInstance()->SignalDirty();
        }
        PageBrowsers::UnlockPixels(mainBrowser, pixels);
    }
    if (renderBrowser)
        RenderWidgets();
}

// The page as a picture of the size the host was told: a page of another
// size is cut or filled with black at its right and bottom.
PixelBlock PagePainter::PageAtBrowserSize(const PixelBlock& page)
{
    const int width = settings.browserWidth;
    const int height = settings.browserHeight;
    if (page.width == width && page.height == height)
        return page;
    if (!frame.Fits(width, height))
        return {nullptr, 0, 0, 0};
    const size_t pitch = static_cast<size_t>(width) * 4;
    pageAtBrowserSize.resize(pitch * static_cast<size_t>(height));
    const PixelArea source = {const_cast<uint8_t*>(page.pixels), page.width, page.height,
                              static_cast<size_t>(page.pitch)};
    if (!CopyPixelsClipped(source, {pageAtBrowserSize.data(), width, height, pitch}))
        return {nullptr, 0, 0, 0};
    return {pageAtBrowserSize.data(), width, height, static_cast<int>(pitch)};
}

void PagePainter::RenderPreloader()
{
    if (browsers.Preloader() && contentRendered) {
        browsers.DeletePreloader();
        if (renderBrowser)
            ConfigChange(settings.browserWidth, settings.browserHeight);
    }
    OSGK::Browser* preloader = browsers.Preloader();
    if (!preloader || !PageBrowsers::HasNewPixels(preloader))
        return;
    const bool locked = frame.Lock();
    const uint8_t* pixels = PageBrowsers::LockPixels(preloader);
    const bool written =
        frame.Write({pixels, settings.preloaderWidth, settings.preloaderHeight, settings.preloaderWidth * 4});
    PageBrowsers::UnlockPixels(preloader, pixels);
    if (written) {
        frame.MarkChanged();
        frame.Announce();
    }
    if (locked)
        frame.Unlock();
}

// Compositing mode: the host shows the main window's X window itself.
void PagePainter::ShowPageInMainWindow(const PixelBlock& page)
{
    KestuWindow* mainWindow = KestuWindowManager::GetInstance()->GetMainWindow();
    GdkWindow* window = mainWindow ? mainWindow->GetNativeWindow() : nullptr;
    if (!window || !page.pixels)
        return;
    compositor.RecordShownWindow(*mainWindow);
    cairo_surface_t* target =
        cairo_xlib_surface_create(GDK_WINDOW_XDISPLAY(window), GDK_WINDOW_XID(window),
                                  GDK_VISUAL_XVISUAL(gdk_window_get_visual(window)),
                                  mainWindow->GetOriginalWidth(), mainWindow->GetOriginalHeight());
    cairo_surface_t* source = cairo_image_surface_create_for_data(
        const_cast<uint8_t*>(page.pixels), CAIRO_FORMAT_RGB24, page.width, page.height,
        page.pitch);
    cairo_t* context = cairo_create(target);
    ClipOutWindowsOverPage(context);
    cairo_set_source_surface(context, source, 0, 0);
    cairo_paint(context);
    cairo_destroy(context);
    cairo_surface_destroy(source);
    cairo_surface_destroy(target);
}
