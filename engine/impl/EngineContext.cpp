// SPDX-License-Identifier: LGPL-2.1-or-later
#include "EngineContext.h"

namespace OSGK {
namespace Impl {

namespace {

WebKitWebsiteDataManager* MakeDataManager(const std::string& dataDirectory, const std::string& cacheDirectory)
{
    if (dataDirectory.empty())
        return webkit_website_data_manager_new_ephemeral();
    return webkit_website_data_manager_new("base-data-directory", dataDirectory.c_str(), "base-cache-directory",
                                           cacheDirectory.c_str(), nullptr);
}

void KeepCookies(WebKitCookieManager* cookies, const std::string& dataDirectory)
{
    if (dataDirectory.empty())
        return;
    gchar* file = g_build_filename(dataDirectory.c_str(), "cookies.sqlite", nullptr);
    webkit_cookie_manager_set_persistent_storage(cookies, file, WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    g_free(file);
}

// Pages render in software into the view's backing store, where a capture
// can read them; media plays without a gesture, sound included. WebGL is off
// until a preference turns it on: it is the one thing that makes a web
// process load the GL driver.
WebKitSettings* MakeSettings()
{
    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    webkit_settings_set_enable_webgl(settings, FALSE);
    webkit_settings_set_media_playback_requires_user_gesture(settings, FALSE);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
    return settings;
}

} // namespace

EngineContext::EngineContext(const std::string& dataDirectory, const std::string& cacheDirectory)
    : dataManager(MakeDataManager(dataDirectory, cacheDirectory.empty() ? dataDirectory : cacheDirectory)),
      context(webkit_web_context_new_with_website_data_manager(dataManager)),
      settings(MakeSettings()),
      policies(webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr))
{
    KeepCookies(CookieManager(), dataDirectory);
    // One page per playback, never navigated back to: with the engine's
    // default caches the page's process keeps every response it has read
    // (a looping video's again at each loop) until 32 MiB of them are dead,
    // and a long playback climbs by that much before each drop.
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
}

EngineContext::~EngineContext()
{
    g_object_unref(policies);
    g_object_unref(settings);
    g_object_unref(context);
    g_object_unref(dataManager);
}

WebKitCookieManager* EngineContext::CookieManager() const
{
    return webkit_website_data_manager_get_cookie_manager(dataManager);
}

} // namespace Impl
} // namespace OSGK
