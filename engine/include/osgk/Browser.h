// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "osgk/Embedding.h"
#include "osgk/osgk_browser.h"

#include <cstdlib>
#include <string>

namespace OSGK {

// The offscreen browser of the flat interface, owned. The embedding's
// thread, checked where a call reaches the page (osgk_browser.h).
class Browser {
public:
    // The wrap holds the handle osgk_browser_create returns, and every call below passes it on.
    // Its one reference is released when this object is destroyed.
    Browser(Embedding& embedding, int width, int height)
        : wrap(osgk_browser_create(embedding.GetObject(), width, height))
    {
    }

    void Navigate(const char* uri) { osgk_browser_navigate(wrap.GetObject(), uri); }
    void Reload() { osgk_browser_reload(wrap.GetObject()); }
    void Invalidate() { osgk_browser_invalidate(wrap.GetObject()); }
    void Resize(int width, int height) { osgk_browser_resize(wrap.GetObject(), width, height); }
    OSGK_GeckoResult Focus() { return osgk_browser_focus(wrap.GetObject()); }

    void EventMouseMove(int x, int y) { osgk_browser_event_mouse_move(wrap.GetObject(), x, y); }
    void EventMouseButton(OSGK_MouseButton button, OSGK_MouseButtonEventType type)
    {
        osgk_browser_event_mouse_button(wrap.GetObject(), button, type);
    }
    void EventMouseWheel(OSGK_WheelAxis axis, OSGK_WheelDirection direction)
    {
        osgk_browser_event_mouse_wheel(wrap.GetObject(), axis, direction);
    }
    bool EventKey(unsigned int key, OSGK_KeyboardEventType type)
    {
        // The flat call's int result becomes a bool: any nonzero value is true.
        return osgk_browser_event_key(wrap.GetObject(), key, type) != 0;
    }

    bool IsDirty() { return osgk_browser_query_dirty(wrap.GetObject()) != 0; }
    // Null is passed for the dirty flag, so locking does not report it; IsDirty asks separately.
    // The returned pointer goes back to UnlockData, and GetSize gives the buffer's rows and
    // columns.
    const unsigned char* LockData() { return osgk_browser_lock_data(wrap.GetObject(), nullptr); }
    void UnlockData(const unsigned char* data) { osgk_browser_unlock_data(wrap.GetObject(), data); }
    void GetSize(int& width, int& height) { osgk_browser_get_size(wrap.GetObject(), &width, &height); }

    // The pointer is handed on as it is; this class neither owns nor copies the callback.
    void RegisterBrowserEventsCallback(BrowserEventCallback* callback)
    {
        osgk_browser_register_browser_events_callback(wrap.GetObject(), callback);
    }

    std::string GetCurrentURL() { return Taken(osgk_browser_get_url(wrap.GetObject())); }

    void SetCookie(const char* domain, const char* name, const char* value, uint32_t expiry)
    {
        osgk_browser_set_cookie(wrap.GetObject(), domain, name, value, expiry);
    }
    // The overload follows the argument's type: a string literal picks this one and an int literal
    // the int one. The bool one passes its value to the flat call as an int.
    void SetConfig(const char* name, const char* value) { osgk_browser_set_config_char(wrap.GetObject(), name, value); }
    void SetConfig(const char* name, int value) { osgk_browser_set_config_int(wrap.GetObject(), name, value); }
    void SetConfig(const char* name, bool value) { osgk_browser_set_config_bool(wrap.GetObject(), name, value); }
    void SetProxyAuth(const char* host, int port, const char* user, const char* password)
    {
        osgk_browser_set_proxy_auth(wrap.GetObject(), host, port, user, password);
    }
    std::string GetMetaTag(const char* name) { return Taken(osgk_browser_get_meta_tag(wrap.GetObject(), name)); }
    // The script goes through c_str. The result, like every string query here, passes through
    // Taken.
    std::string EvaluateJavascript(const std::string& script)
    {
        return Taken(osgk_browser_evaluate_javascript(wrap.GetObject(), script.c_str()));
    }

    std::string GetUserAgent() { return Taken(osgk_browser_get_user_agent(wrap.GetObject())); }

    // The handle carries no added reference and stays valid only while this Browser lives.
    OSGK_Browser* GetObject() const { return wrap.GetObject(); }

private:
    // Copies a malloc'd result and frees it. A null result gives "", so a caller cannot tell null
    // from an empty answer; free of null does nothing.
    static std::string Taken(char* allocated)
    {
        std::string text = allocated ? allocated : "";
        std::free(allocated);
        return text;
    }

    // Wrap cannot be copied or moved, so neither can a Browser.
    CXXAPI::Wrap<OSGK_Browser> wrap;
};

} // namespace OSGK
