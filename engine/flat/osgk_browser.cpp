#include "impl/Browser.h"
#include "impl/Embedding.h"
#include "osgk/osgk_browser.h"

#include <cstdlib>
#include <cstring>

using namespace OSGK::Impl;

namespace {

Browser* BrowserOf(OSGK_Browser* handle)
{
    return ObjectFromHandle<Browser>(handle);
}

char* AllocatedCopy(const std::string& text)
{
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy)
        std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

} // namespace

OSGK_Browser* osgk_browser_create(OSGK_Embedding* embedding, int width, int height)
{
    Browser* browser = Browser::Create(ObjectFromHandle<Embedding>(embedding), width, height);
    return browser ? browser->GetHandle() : nullptr;
}

void osgk_browser_navigate(OSGK_Browser* browser, const char* uri)
{
    BrowserOf(browser)->Navigate(uri);
}

void osgk_browser_reload(OSGK_Browser* browser)
{
    BrowserOf(browser)->Reload();
}

char* osgk_browser_get_url(OSGK_Browser* browser)
{
    return AllocatedCopy(BrowserOf(browser)->GetCurrentURL());
}

void osgk_browser_resize(OSGK_Browser* browser, int width, int height)
{
    BrowserOf(browser)->Resize(width, height);
}

void osgk_browser_invalidate(OSGK_Browser* browser)
{
    BrowserOf(browser)->Invalidate();
}

int osgk_browser_query_dirty(OSGK_Browser* browser)
{
    return BrowserOf(browser)->QueryDirty();
}

const unsigned char* osgk_browser_lock_data(OSGK_Browser* browser, int* isDirty)
{
    Browser* object = BrowserOf(browser);
    if (isDirty)
        *isDirty = object->QueryDirty();
    return object->LockData();
}

void osgk_browser_unlock_data(OSGK_Browser* browser, const unsigned char* data)
{
    BrowserOf(browser)->UnlockData(data);
}

void osgk_browser_set_antialias(OSGK_Browser* browser, OSGK_AntiAliasType aaType)
{
    BrowserOf(browser)->SetAntialias(aaType);
}

OSGK_AntiAliasType osgk_browser_get_antialias(OSGK_Browser* browser)
{
    return static_cast<OSGK_AntiAliasType>(BrowserOf(browser)->GetAntialias());
}

void osgk_browser_register_browser_events_callback(OSGK_Browser* browser, BrowserEventCallback* callback)
{
    BrowserOf(browser)->RegisterBrowserEventsCallback(callback);
}

OSGK_GeckoResult osgk_browser_focus(OSGK_Browser* browser)
{
    return BrowserOf(browser)->Focus();
}

void osgk_browser_event_mouse_move(OSGK_Browser* browser, int x, int y)
{
    BrowserOf(browser)->EventMouseMove(x, y);
}

void osgk_browser_event_mouse_button(OSGK_Browser* browser, OSGK_MouseButton button,
                                     OSGK_MouseButtonEventType eventType)
{
    BrowserOf(browser)->EventMouseButton(button, eventType);
}

void osgk_browser_event_mouse_wheel(OSGK_Browser* browser, OSGK_WheelAxis axis, OSGK_WheelDirection direction)
{
    BrowserOf(browser)->EventMouseWheel(axis, direction);
}

int osgk_browser_event_key(OSGK_Browser* browser, unsigned int key, OSGK_KeyboardEventType eventType)
{
    return BrowserOf(browser)->EventKey(key, eventType);
}

void osgk_browser_set_config_char(OSGK_Browser* browser, const char* name, const char* value)
{
    BrowserOf(browser)->SetConfig(name, std::string(value ? value : ""));
}

void osgk_browser_set_config_int(OSGK_Browser* browser, const char* name, int32_t value)
{
    BrowserOf(browser)->SetConfig(name, value);
}

void osgk_browser_set_config_bool(OSGK_Browser* browser, const char* name, int value)
{
    BrowserOf(browser)->SetConfig(name, value != 0);
}

void osgk_browser_set_cookies_enabled(OSGK_Browser* browser, int enabled)
{
    BrowserOf(browser)->SetCookiesEnabled(enabled != 0);
}

void osgk_browser_set_cookie(OSGK_Browser* browser, const char* domain, const char* name, const char* value,
                             uint32_t expiry)
{
    BrowserOf(browser)->SetCookie(domain, name, value, expiry);
}

void osgk_browser_set_user_agent(OSGK_Browser* browser, const char* productSub, const char* vendor,
                                 const char* vendorSub, const char* misc)
{
    BrowserOf(browser)->SetUserAgent(productSub, vendor, vendorSub, misc);
}

void osgk_browser_set_proxy_auth(OSGK_Browser* browser, const char* host, int port, const char* user,
                                 const char* password)
{
    BrowserOf(browser)->SetProxyAuth(host, port, user, password);
}

char* osgk_browser_get_meta_tag(OSGK_Browser* browser, const char* name)
{
    return AllocatedCopy(BrowserOf(browser)->GetMetaTag(name));
}

char* osgk_browser_evaluate_javascript(OSGK_Browser* browser, const char* script)
{
    return AllocatedCopy(script ? BrowserOf(browser)->EvaluateJavascript(script) : std::string());
}

int osgk_browser_set_user_data(OSGK_Browser* browser, unsigned int key, void* data, int replace)
{
    return BrowserOf(browser)->SetUserData(key, data, replace != 0);
}

int osgk_browser_get_user_data(OSGK_Browser* browser, unsigned int key, void** data)
{
    return BrowserOf(browser)->GetUserData(key, data);
}
