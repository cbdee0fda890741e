#include "PluginManager.h"

#include "KestuWindow.h"
#include "KestuWindowManager.h"
#include "PixelCopy.h"

#include <cairo-xlib.h>
#include <gdk/gdkx.h>

#include <cstdio>
#include <cstring>

bool PluginManager::LockImageRender()
{
    return frameOutput.Lock();
}

void PluginManager::UnlockImageRender()
{
    frameOutput.Unlock();
}

uint8_t* PluginManager::GetImageRenderAddress() const
{
    return frameOutput.Pixels();
}

// Called after pixels were written through the window manager's surface.
void PluginManager::PostImageUpdated()
{
    frameOutput.MarkChanged();
    frameOutput.Announce();
}

bool PluginManager::LockRegion()
{
    return LockImageRender();
}

void PluginManager::UnlockRegion(bool updated)
{
    if (updated)
        PostImageUpdated();
    UnlockImageRender();
}

void PluginManager::ForceRender() {}

void PluginManager::SetRenderBrowser(bool on)
{
    renderBrowser = on;
    KestuWindowManager::GetInstance()->SetRenderInPlace(on);
    if (on && browsers.Main())
        browsers.InvalidateMain();
}

// Full-screen windows, the active window, or every window in render-browser
// mode, in ascending Z order; a window goes before the first listed one of
// equal or higher Z order.
std::vector<KestuWindow*> PluginManager::WindowsToCompose(KestuWindowManager* manager) const
{
    KestuWindow* active = manager->GetActiveWindow();
    std::vector<std::pair<int, KestuWindow*>> listed;
    for (KestuWindow* window : manager->GetWindows()) {
        if (!window->IsFullScreen() && !renderBrowser && window != active)
            continue;
        const int z = window->GetZOrder();
        auto place = listed.begin();
        while (place != listed.end() && place->first < z)
            ++place;
        listed.insert(place, {z, window});
    }
    std::vector<KestuWindow*> windows;
    for (const auto& entry : listed)
        windows.push_back(entry.second);
    return windows;
}

void PluginManager::RenderWidgets()
{
    if (!frameOutput.IsAttached() || (!documentLoaded && renderBrowser))
        return;
    KestuWindowManager* manager = KestuWindowManager::GetInstance();
    KestuWindowManager::ScopedLock registry(manager);
    const std::vector<KestuWindow*> windows = WindowsToCompose(manager);
    if (!renderBrowser && windows.empty())
        return;

    const bool locked = LockImageRender();
    bool updated = renderBrowser;
    for (KestuWindow* window : windows) {
        const std::string tagName = window->GetTagName();
        window->SetNeedRender(window->IsVisible() && !tagName.empty());
        if (tagName.empty() || window->GetX() < 0 || window->GetY() < 0)
            continue;
        window->UpdateWidget();
        if (window->IsDirty() || renderBrowser) {
            contentRendered = true;
            updated = true;
            window->Render(renderBrowser);
        }
    }
    // A window's own pixels were announced when they were drawn; what is
    // left is a page painted since the last signal.
    if (updated)
        frameOutput.Announce();
    KestuWindow* shown = renderBrowser ? manager->GetMainWindow() : manager->GetActiveWindow();
    if (shown)
        RecordShownWindow(shown);
    if (locked)
        UnlockImageRender();
}

void PluginManager::RecordShownWindow(KestuWindow* window)
{
    const unsigned long xid = window->GetNativePort();
    if (xid)
        frameOutput.SetWindowId(xid);
}

gboolean PluginManager::PaintBrowserMainTimerCallback(gpointer data)
{
    static_cast<PluginManager*>(data)->PaintBrowserMain();
    return TRUE;
}

void PluginManager::PaintBrowserMain()
{
    contentRendered = documentLoaded && browsers.Main() && renderBrowser;
    if (!browsers.Main() || browsers.Preloader() || !documentLoaded)
        return;
    if (PageBrowsers::HasNewPixels(browsers.Main())) {
        lastPagePaint = g_get_monotonic_time();
        const uint8_t* pixels = PageBrowsers::LockPixels(browsers.Main());
        if (renderBrowser) {
            const bool locked = LockImageRender();
            // The control script may have resized the page (browser.resize):
            // its buffer has a size of its own.
            int pageWidth = 0, pageHeight = 0;
            PageBrowsers::PixelSize(browsers.Main(), pageWidth, pageHeight);
            const PixelBlock page = {pixels, pageWidth, pageHeight, pageWidth * 4};
            if (useXComposite) {
                ShowPageInMainWindow(page);
                frameOutput.MarkChanged();
            } else
                WritePixelsToFrame(PageAtBrowserSize(page));
            if (locked)
                UnlockImageRender();
            KestuWindowManager::GetInstance()->SignalDirty();
        }
        PageBrowsers::UnlockPixels(browsers.Main(), pixels);
    }
    if (renderBrowser)
        RenderWidgets();
}

// The page as a picture of the size the host was told: a page of another
// size is cut or filled with black at its right and bottom.
PixelBlock PluginManager::PageAtBrowserSize(const PixelBlock& page)
{
    if (page.width == browserWidth && page.height == browserHeight)
        return page;
    if (!FrameFits(browserWidth, browserHeight, frameFileSize))
        return {nullptr, 0, 0, 0};
    const size_t pitch = static_cast<size_t>(browserWidth) * 4;
    pageAtBrowserSize.resize(pitch * static_cast<size_t>(browserHeight));
    const PixelArea source = {const_cast<uint8_t*>(page.pixels), page.width, page.height,
                              static_cast<size_t>(page.pitch)};
    if (!CopyPixelsClipped(source, {pageAtBrowserSize.data(), browserWidth, browserHeight, pitch}))
        return {nullptr, 0, 0, 0};
    return {pageAtBrowserSize.data(), browserWidth, browserHeight, static_cast<int>(pitch)};
}

void PluginManager::RenderPreloader()
{
    if (browsers.Preloader() && contentRendered) {
        browsers.DeletePreloader();
        if (renderBrowser)
            ConfigChange(browserWidth, browserHeight);
    }
    if (!browsers.Preloader() || !PageBrowsers::HasNewPixels(browsers.Preloader()))
        return;
    const bool locked = LockImageRender();
    const uint8_t* pixels = PageBrowsers::LockPixels(browsers.Preloader());
    const bool written = WritePixelsToFrame({pixels, preloaderWidth, preloaderHeight, preloaderWidth * 4});
    PageBrowsers::UnlockPixels(browsers.Preloader(), pixels);
    if (written)
        PostImageUpdated();
    if (locked)
        UnlockImageRender();
}

bool PluginManager::WritePixelsToFrame(const PixelBlock& block)
{
    return frameOutput.Write(block);
}

// Compositing mode: the host shows the main window's X window itself.
void PluginManager::ShowPageInMainWindow(const PixelBlock& page)
{
    KestuWindow* mainWindow = KestuWindowManager::GetInstance()->GetMainWindow();
    GdkWindow* window = mainWindow ? mainWindow->GetNativeWindow() : nullptr;
    if (!window || !page.pixels)
        return;
    RecordShownWindow(mainWindow);
    cairo_surface_t* target =
        cairo_xlib_surface_create(GDK_WINDOW_XDISPLAY(window), GDK_WINDOW_XID(window),
                                  GDK_VISUAL_XVISUAL(gdk_window_get_visual(window)),
                                  mainWindow->GetOriginalWidth(), mainWindow->GetOriginalHeight());
    cairo_surface_t* source = cairo_image_surface_create_for_data(
        const_cast<uint8_t*>(page.pixels), CAIRO_FORMAT_RGB24, page.width, page.height, page.pitch);
    cairo_t* context = cairo_create(target);
    cairo_set_source_surface(context, source, 0, 0);
    cairo_paint(context);
    cairo_destroy(context);
    cairo_surface_destroy(source);
    cairo_surface_destroy(target);
}
