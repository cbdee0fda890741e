// SPDX-License-Identifier: LGPL-2.1-or-later
#include "impl/Browser.h"
#include "impl/Embedding.h"
#include "osgk/osgk_browser.h"

#include <cstdlib>
#include <cstring>

using namespace OSGK::Impl;

namespace {

// Every entry point below goes through this, so a null handle gives a null Browser and the call
// does nothing, or returns its zero, empty or error answer.
Browser* BrowserOf(OSGK_Browser* handle)
{
    return ObjectFromHandle<Browser>(handle);
}

// Returns a malloc'd copy that includes the terminating NUL, so "abc" takes 4 bytes; the caller
// frees it with free(). The result is null only when malloc fails.
char* AllocatedCopy(const std::string& text)
{
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy)
        std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

} // namespace

// A null browser (one whose creation failed) does nothing and answers
// nothing.

OSGK_Browser* osgk_browser_create(OSGK_Embedding* embedding, int width, int height)
{
    // Create returns null for a null or not yet started embedding or a non-positive size. A
    // browser that is made is handed out with the reference count of 1 that every BaseObjectRoot
    // starts with.
    Browser* browser = Browser::Create(ObjectFromHandle<Embedding>(embedding), width, height);
    return browser ? browser->GetHandle() : nullptr;
}

void osgk_browser_navigate(OSGK_Browser* browser, const char* uri)
{
    if (Browser* object = BrowserOf(browser))
        object->Navigate(uri);
}

void osgk_browser_reload(OSGK_Browser* browser)
{
    if (Browser* object = BrowserOf(browser))
        object->Reload();
}

// Even a null browser gets a fresh empty string rather than null, so the caller frees the result
// in every case where allocation succeeded.
char* osgk_browser_get_url(OSGK_Browser* browser)
{
    Browser* object = BrowserOf(browser);
    return object ? AllocatedCopy(object->GetCurrentURL()) : AllocatedCopy(std::string());
}

void osgk_browser_resize(OSGK_Browser* browser, int width, int height)
{
    if (Browser* object = BrowserOf(browser))
        object->Resize(width, height);
}

void osgk_browser_invalidate(OSGK_Browser* browser)
{
    if (Browser* object = BrowserOf(browser))
        object->Invalidate();
}

int osgk_browser_query_dirty(OSGK_Browser* browser)
{
    Browser* object = BrowserOf(browser);
    return object ? object->QueryDirty() : 0;
}

// isDirty is read before LockData because LockData resets the dirty level to 0. The flag therefore
// says whether the pixels handed out by this lock are newer than the last ones.
const unsigned char* osgk_browser_lock_data(OSGK_Browser* browser, int* isDirty)
{
    Browser* object = BrowserOf(browser);
    if (isDirty)
        *isDirty = object && object->QueryDirty();
    return object ? object->LockData() : nullptr;
}

void osgk_browser_unlock_data(OSGK_Browser* browser, const unsigned char* data)
{
    if (Browser* object = BrowserOf(browser))
        object->UnlockData(data);
}

// Either output may be null; a null browser reports 0 × 0.
void osgk_browser_get_size(OSGK_Browser* browser, int* width, int* height)
{
    Browser* object = BrowserOf(browser);
    if (width)
        *width = object ? object->Width() : 0;
    if (height)
        *height = object ? object->Height() : 0;
}

void osgk_browser_set_antialias(OSGK_Browser* browser, OSGK_AntiAliasType aaType)
{
    if (Browser* object = BrowserOf(browser))
        object->SetAntialias(aaType);
}

// Browser keeps antialiasing only as a bool, so a browser set to antiAliasGray reads back as
// antiAliasSubpixel.
OSGK_AntiAliasType osgk_browser_get_antialias(OSGK_Browser* browser)
{
    Browser* object = BrowserOf(browser);
    return object ? static_cast<OSGK_AntiAliasType>(object->GetAntialias()) : antiAliasNone;
}

void osgk_browser_register_browser_events_callback(OSGK_Browser* browser, BrowserEventCallback* callback)
{
    if (Browser* object = BrowserOf(browser))
        object->RegisterBrowserEventsCallback(callback);
}

// Unlike the void calls, a null browser is reported here as OSGK_ERROR_NULL_POINTER.
OSGK_GeckoResult osgk_browser_focus(OSGK_Browser* browser)
{
    Browser* object = BrowserOf(browser);
    return object ? object->Focus() : OSGK_ERROR_NULL_POINTER;
}

void osgk_browser_event_mouse_move(OSGK_Browser* browser, int x, int y)
{
    if (Browser* object = BrowserOf(browser))
        object->EventMouseMove(x, y);
}

void osgk_browser_event_mouse_button(OSGK_Browser* browser, OSGK_MouseButton button,
                                     OSGK_MouseButtonEventType eventType)
{
    if (Browser* object = BrowserOf(browser))
        object->EventMouseButton(button, eventType);
}

void osgk_browser_event_mouse_wheel(OSGK_Browser* browser, OSGK_WheelAxis axis, OSGK_WheelDirection direction)
{
    if (Browser* object = BrowserOf(browser))
        object->EventMouseWheel(axis, direction);
}

int osgk_browser_event_key(OSGK_Browser* browser, unsigned int key, OSGK_KeyboardEventType eventType)
{
    Browser* object = BrowserOf(browser);
    return object ? object->EventKey(key, eventType) : 0;
}

// A null value becomes "", so the preference is still set, to an empty text. The three config
// setters pick the PreferenceValue alternative by argument type, and the bool one treats any
// non-zero value as true.
void osgk_browser_set_config_char(OSGK_Browser* browser, const char* name, const char* value)
{
    if (Browser* object = BrowserOf(browser))
        object->SetConfig(name, std::string(value ? value : ""));
}

void osgk_browser_set_config_int(OSGK_Browser* browser, const char* name, int32_t value)
{
    if (Browser* object = BrowserOf(browser))
        object->SetConfig(name, value);
}

void osgk_browser_set_config_bool(OSGK_Browser* browser, const char* name, int value)
{
    if (Browser* object = BrowserOf(browser))
        object->SetConfig(name, value != 0);
}

void osgk_browser_set_cookies_enabled(OSGK_Browser* browser, int enabled)
{
    if (Browser* object = BrowserOf(browser))
        object->SetCookiesEnabled(enabled != 0);
}

void osgk_browser_set_cookie(OSGK_Browser* browser, const char* domain, const char* name, const char* value,
                             uint32_t expiry)
{
    if (Browser* object = BrowserOf(browser))
        object->SetCookie(domain, name, value, expiry);
}

void osgk_browser_set_user_agent(OSGK_Browser* browser, const char* productSub, const char* vendor,
                                 const char* vendorSub, const char* misc)
{
    if (Browser* object = BrowserOf(browser))
        object->SetUserAgent(productSub, vendor, vendorSub, misc);
}

void osgk_browser_set_proxy_auth(OSGK_Browser* browser, const char* host, int port, const char* user,
                                 const char* password)
{
    if (Browser* object = BrowserOf(browser))
        object->SetProxyAuth(host, port, user, password);
}

char* osgk_browser_get_meta_tag(OSGK_Browser* browser, const char* name)
{
    Browser* object = BrowserOf(browser);
    return object ? AllocatedCopy(object->GetMetaTag(name)) : AllocatedCopy(std::string());
}

// A null script returns "" without running anything, the same answer a failed script gives.
char* osgk_browser_evaluate_javascript(OSGK_Browser* browser, const char* script)
{
    Browser* object = BrowserOf(browser);
    return AllocatedCopy(object && script ? object->EvaluateJavascript(script) : std::string());
}

char* osgk_browser_get_user_agent(OSGK_Browser* browser)
{
    Browser* object = BrowserOf(browser);
    return AllocatedCopy(object ? object->GetUserAgent() : std::string());
}

// With replace at 0, an existing key keeps its data and the call returns 0; a null browser also
// returns 0.
int osgk_browser_set_user_data(OSGK_Browser* browser, unsigned int key, void* data, int replace)
{
    Browser* object = BrowserOf(browser);
    return object ? object->SetUserData(key, data, replace != 0) : 0;
}

// When the key is missing, *data is left as it was and 0 is returned.
int osgk_browser_get_user_data(OSGK_Browser* browser, unsigned int key, void** data)
{
    Browser* object = BrowserOf(browser);
    return object ? object->GetUserData(key, data) : 0;
}
