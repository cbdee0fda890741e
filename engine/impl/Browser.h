// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "BaseObject.h"
#include "EventHelpers.h"
#include "LockedBuffers.h"
#include "PageQueries.h"
#include "PreferenceTable.h"
#include "ThreadAffinity.h"
#include "osgk/Ref.h"

#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <unordered_map>

class BrowserEventCallback;

namespace OSGK {
namespace Impl {

class ChromeModel;
class DocumentMetaTags;
class Embedding;
class InputInjector;
class LoadEventRelay;
class PageElements;
class PageView;

// One page rendered without a screen into a pixel buffer that readers lock.
// Thread: the one that makes it, where GTK and the engine's main loop run
// (the player's main thread); the members that reach the page check it. The
// locked buffers (LockData, UnlockData) and the dirty and size queries take
// no page call.
class Browser : public BaseObject<OSGK_Browser> {
public:
    // Null when the embedding is null or not started.
    static Browser* Create(Embedding* embedding, int width, int height);
    ~Browser() override;

    void Navigate(const char* url);
    void Reload();
    std::string GetCurrentURL() const;
    void Resize(int width, int height);
    void Invalidate();

    bool QueryDirty() const { return dirtyLevel > 0; }
    const unsigned char* LockData();
    // The size of the pixel buffer LockData hands out (rows of width × 4 bytes).
    int Width() const { return buffers.Width(); }
    int Height() const { return buffers.Height(); }
    void UnlockData(const unsigned char* data);
    // Paints the invalid region now.
    void UpdateBrowser();

    void SetAntialias(int type);
    int GetAntialias() const { return antialias ? antiAliasSubpixel : antiAliasNone; }

    void RegisterBrowserEventsCallback(BrowserEventCallback* callback) { eventsCallback = callback; }
    BrowserEventCallback* GetBrowserEventsCallback() const { return eventsCallback; }

    OSGK_GeckoResult Focus();
    OSGK_GeckoResult DoFocus(bool focus, bool losingToNobody);

    void EventMouseMove(int x, int y);
    void EventMouseButton(int button, int type);
    void EventMouseWheel(int axis, int direction);
    bool EventKey(uint32_t key, int type);

    void ProcessToolkitEvents();

    void SetConfig(const char* name, PreferenceValue value);
    void SetCookiesEnabled(bool enabled);
    void SetCookie(const char* domain, const char* name, const char* value, uint32_t expiry);
    void RemoveCookie(const char* domain, const char* name);
    void RemoveAllCookies();
    void SetUserAgent(const char* productSub, const char* vendor, const char* vendorSub, const char* misc);
    void SetProxyAuth(const char* host, int port, const char* user, const char* password);
    std::string GetMetaTag(const char* name);
    // The result as text; "" when the script failed or threw.
    std::string EvaluateJavascript(const std::string& script);
    std::string GetUserAgent() const;
    bool SetUserData(uint32_t key, void* data, bool replace);
    bool GetUserData(uint32_t key, void** data) const;

    WebKitWebView* View() const;
    // How long a page script may run before its page is ended.
    static void SetScriptDeadline(unsigned milliseconds);

private:
    Browser(Embedding* embedding, int width, int height);

    void OnInvalidated(const cairo_region_t* region);
    void InvalidateAll();
    void ApplyAutoFocus();
    bool PointInside(int x, int y) const;
    bool DeliverKeyDownUp(uint32_t geckoCode, unsigned keyval, bool down, bool isChar, EventHelpers::KeyState state);
    bool SendKeyPress(uint32_t geckoCode, bool isChar, EventHelpers::KeyState state, bool preventDefault);
    void WaitInputHandled();
    bool WaitKeyHandled(unsigned keyval);
    static gboolean UnhandledKey(GtkWidget* window, GdkEventKey* event, gpointer self);
    static gboolean Authenticate(WebKitWebView* view, WebKitAuthenticationRequest* request, gpointer self);

    Ref<Embedding> embedding;
    std::unique_ptr<PageView> page;
    // The page's embedded elements, each with its plug-in window.
    std::unique_ptr<PageElements> elements;
    std::unique_ptr<InputInjector> input;
    std::unique_ptr<LoadEventRelay> loadEvents;
    std::unique_ptr<DocumentMetaTags> metaTags;
    std::unique_ptr<ChromeModel> chrome;
    LockedBuffers buffers;
    PageQueries queries;
    cairo_region_t* invalidRegion = nullptr;

    GtkWidget* focusWidget = nullptr;
    BrowserEventCallback* eventsCallback = nullptr;
    int32_t dirtyLevel = 0;
    EventHelpers::KeyState keyState;
    unsigned buttonsHeld = 0;
    bool antialias = true;
    int32_t pointerX = -1;
    int32_t pointerY = -1;
    unsigned lastUnhandledKeyval = 0;
    std::unique_ptr<std::unordered_map<uint32_t, void*>> userData;
    const ThreadAffinity mainThread;
};

} // namespace Impl
} // namespace OSGK
