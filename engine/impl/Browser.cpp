// SPDX-License-Identifier: LGPL-2.1-or-later
#include "Browser.h"

#include "ChromeModel.h"
#include "DocumentMetaTags.h"
#include "Embedding.h"
#include "InputInjector.h"
#include "LoadEventRelay.h"
#include "PageElements.h"
#include "PageView.h"

namespace OSGK {
namespace Impl {

// An initStage below 3 counts as not started. The first browser made while none has focus takes
// it.
Browser* Browser::Create(Embedding* embedding, int width, int height)
{
    if (!embedding || embedding->initStage < 3 || width <= 0 || height <= 0)
        return nullptr;
    Browser* browser = new Browser(embedding, width, height);
    if (!embedding->focusedBrowser)
        embedding->FocusBrowser(browser);
    return browser;
}

// invalidRegion must exist before the page, whose invalidation callback writes into it. Each
// signal is connected with this as its data so the destructor can disconnect them all by data.
// InvalidateAll marks the whole buffer dirty so the first LockData paints.
Browser::Browser(Embedding* owner, int width, int height) : embedding(owner), buffers(width, height)
{
    invalidRegion = cairo_region_create();
    page = std::make_unique<PageView>(owner->Engine(), width, height,
                                      [this](const cairo_region_t* region) { OnInvalidated(region); });
    elements = std::make_unique<PageElements>(*page);
    input = std::make_unique<InputInjector>(GTK_WIDGET(page->View()));
    loadEvents = std::make_unique<LoadEventRelay>(page->View(), [this] { return eventsCallback; });
    metaTags = std::make_unique<DocumentMetaTags>(page->View());
    chrome = std::make_unique<ChromeModel>(*this, width, height);
    g_signal_connect(page->Window(), "key-press-event", G_CALLBACK(UnhandledKey), this);
    g_signal_connect(page->Window(), "key-release-event", G_CALLBACK(UnhandledKey), this);
    g_signal_connect(page->View(), "authenticate", G_CALLBACK(Authenticate), this);
    InvalidateAll();
    Navigate("about:blank");
}

// Focus is given up first, and the signals are disconnected before any member goes, so no handler
// runs on a half-destroyed browser. The helpers built on the page's view and window are reset
// before the page itself.
Browser::~Browser()
{
    if (embedding && embedding->focusedBrowser == this)
        embedding->FocusBrowser(nullptr);
    userData.reset();
    g_signal_handlers_disconnect_by_data(page->Window(), this);
    g_signal_handlers_disconnect_by_data(page->View(), this);
    chrome.reset();
    metaTags.reset();
    loadEvents.reset();
    input.reset();
    elements.reset();
    page.reset();
    cairo_region_destroy(invalidRegion);
}

WebKitWebView* Browser::View() const
{
    return page->View();
}

void Browser::Navigate(const char* url)
{
    mainThread.Check();
    if (url)
        webkit_web_view_load_uri(page->View(), url);
}

void Browser::Reload()
{
    mainThread.Check();
    webkit_web_view_reload(page->View());
}

std::string Browser::GetCurrentURL() const
{
    mainThread.Check();
    const char* uri = webkit_web_view_get_uri(page->View());
    return uri ? uri : "";
}

// Non-positive sizes are ignored. The buffers are replaced before the page and chrome learn the
// size, and then the whole new area is invalid.
void Browser::Resize(int width, int height)
{
    mainThread.Check();
    if (width <= 0 || height <= 0)
        return;
    buffers.Replace(width, height);
    page->Resize(width, height);
    chrome->Resized(width, height);
    InvalidateAll();
}

void Browser::Invalidate()
{
    mainThread.Check();
    InvalidateAll();
}

// dirtyLevel 2 means the invalid region still needs painting, 1 means painted but not yet handed
// out by LockData, and 0 means the reader has the latest pixels.
void Browser::InvalidateAll()
{
    cairo_rectangle_int_t whole = {0, 0, buffers.Width(), buffers.Height()};
    cairo_region_union_rectangle(invalidRegion, &whole);
    dirtyLevel = 2;
}

// The damage is clipped to the buffer. With an 800 × 600 buffer, a 20 × 20 rectangle at (790,0)
// becomes 10 × 20. Damage lying wholly outside leaves the dirty level and the elements untouched.
void Browser::OnInvalidated(const cairo_region_t* region)
{
    cairo_rectangle_int_t whole = {0, 0, buffers.Width(), buffers.Height()};
    cairo_region_t* clipped = cairo_region_copy(region);
    cairo_region_intersect_rectangle(clipped, &whole);
    if (!cairo_region_is_empty(clipped)) {
        cairo_region_union(invalidRegion, clipped);
        dirtyLevel = 2;
        elements->Invalidated(clipped);
    }
    cairo_region_destroy(clipped);
}

// Painting waits while the page has no allocation, and the region stays for a later call.
// Subtracting the region from itself empties it. A level of 0 is raised to 1 even when nothing was
// painted.
void Browser::UpdateBrowser()
{
    mainThread.Check();
    if (!cairo_region_is_empty(invalidRegion) && page->IsAllocated()) {
        page->Paint(buffers.Surface(), invalidRegion, antialias);
        cairo_region_subtract(invalidRegion, invalidRegion);
    }
    if (dirtyLevel <= 0)
        dirtyLevel = 1;
}

// When the buffers can hand back the one already locked, it is returned with no painting.
// Otherwise pending damage is painted first, and the level drops to 0 because the reader now has
// the latest pixels.
const unsigned char* Browser::LockData()
{
    if (unsigned char* again = buffers.RelockCurrent())
        return again;
    if (dirtyLevel == 2)
        UpdateBrowser();
    dirtyLevel = 0;
    return buffers.Lock();
}

void Browser::UnlockData(const unsigned char* data)
{
    buffers.Unlock(data);
}

// Types other than the three known ones leave the setting as it was.
void Browser::SetAntialias(int type)
{
    mainThread.Check();
    if (type == antiAliasNone)
        antialias = false;
    else if (type == antiAliasGray || type == antiAliasSubpixel)
        antialias = true;
}

OSGK_GeckoResult Browser::Focus()
{
    mainThread.Check();
    return embedding->FocusBrowser(this);
}

// The second argument is unused. focusWidget is set only when focus is gained, but the input
// injector is told of both gain and loss.
OSGK_GeckoResult Browser::DoFocus(bool focus, bool)
{
    if (focus) {
        gtk_widget_grab_focus(GTK_WIDGET(page->View()));
        focusWidget = GTK_WIDGET(page->View());
    }
    input->FocusChange(page->Window(), focus);
    return OSGK_OK;
}

void Browser::ProcessToolkitEvents()
{
    mainThread.Check();
    // Runs at most one pending GTK iteration without blocking.
    gtk_main_iteration_do(FALSE);
}

// The map is made on first use. With replace false, an existing key is kept and the call returns
// false.
bool Browser::SetUserData(uint32_t key, void* data, bool replace)
{
    if (!userData) {
        userData = std::make_unique<std::unordered_map<uint32_t, void*>>();
        userData->reserve(100);
    }
    if (!replace && userData->count(key))
        return false;
    (*userData)[key] = data;
    return true;
}

// A null output pointer or a browser that never stored data both answer false.
bool Browser::GetUserData(uint32_t key, void** data) const
{
    if (!data || !userData)
        return false;
    auto found = userData->find(key);
    if (found == userData->end())
        return false;
    *data = found->second;
    return true;
}

} // namespace Impl
} // namespace OSGK
