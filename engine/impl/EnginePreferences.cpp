// SPDX-License-Identifier: LGPL-2.1-or-later
#include "EnginePreferences.h"

#include "ProxyPreferences.h"

#include <vector>

namespace OSGK {
namespace Impl {

namespace {

// The integer values a "network.cookie.cookieBehavior" preference may hold.
enum CookieBehavior { kAcceptAll = 0, kNoThirdParty = 1, kRejectAll = 2, kNoForeign = 3 };

// The engine has only three cookie policies. Behaviours 1 and 3 both become no-third-party, and so
// does any value outside the enum: 7, say, falls to the default and gives
// WEBKIT_COOKIE_POLICY_ACCEPT_NO_THIRD_PARTY.
WebKitCookieAcceptPolicy CookiePolicy(int32_t behavior)
{
    switch (behavior) {
    case kAcceptAll:
        return WEBKIT_COOKIE_POLICY_ACCEPT_ALWAYS;
    case kRejectAll:
        return WEBKIT_COOKIE_POLICY_ACCEPT_NEVER;
    case kNoThirdParty:
    case kNoForeign:
    default:
        return WEBKIT_COOKIE_POLICY_ACCEPT_NO_THIRD_PARTY;
    }
}

// Rebuilds the whole proxy setup from the table on every call, so a change to any one proxy
// preference resets all the others to what the table now says.
void ApplyProxy(const EngineContext& engine, const PreferenceTable& preferences)
{
    ProxyChoice choice = ProxyChoiceFromPreferences(preferences);
    if (choice.mode == ProxyChoice::Mode::Direct) {
        webkit_website_data_manager_set_network_proxy_settings(engine.DataManager(), WEBKIT_NETWORK_PROXY_MODE_NO_PROXY,
                                                               nullptr);
        return;
    }
    if (choice.mode == ProxyChoice::Mode::System) {
        webkit_website_data_manager_set_network_proxy_settings(engine.DataManager(), WEBKIT_NETWORK_PROXY_MODE_DEFAULT,
                                                               nullptr);
        return;
    }
    // The engine expects a null-terminated list. The pointers stay valid because they point into
    // choice.ignoreHosts, which lives until the end of this function.
    std::vector<const char*> ignore;
    for (const std::string& host : choice.ignoreHosts)
        ignore.push_back(host.c_str());
    ignore.push_back(nullptr);
    // An empty default proxy is passed as null, so only the per-scheme proxies added below apply.
    WebKitNetworkProxySettings* settings = webkit_network_proxy_settings_new(
        choice.defaultProxy.empty() ? nullptr : choice.defaultProxy.c_str(), ignore.data());
    for (const auto& [scheme, proxy] : choice.schemeProxies)
        webkit_network_proxy_settings_add_proxy_for_scheme(settings, scheme.c_str(), proxy.c_str());
    webkit_website_data_manager_set_network_proxy_settings(engine.DataManager(), WEBKIT_NETWORK_PROXY_MODE_CUSTOM,
                                                           settings);
    webkit_network_proxy_settings_free(settings);
}

void ApplyUserAgent(const EngineContext& engine, const PreferenceTable& preferences)
{
    std::string agent = preferences.String("general.useragent.override");
    // An empty override passes null, which puts back the engine's own user agent.
    webkit_settings_set_user_agent(engine.Settings(), agent.empty() ? nullptr : agent.c_str());
}

// True only when the name is present and holds a T. This lets ApplyPreference ignore a preference
// that was set with the wrong type instead of reading it as a default.
template <typename T>
bool Holds(const PreferenceTable& preferences, const std::string& name)
{
    const PreferenceValue* value = preferences.Find(name);
    return value && std::holds_alternative<T>(*value);
}

} // namespace

// Called with the name of a preference that has just changed in the table. Proxy names are handled
// whatever their type, because ApplyProxy reads the whole proxy choice again. Every other name is
// applied only when its value has the expected type.
void ApplyPreference(const EngineContext& engine, const PreferenceTable& preferences, const std::string& name)
{
    if (IsProxyPreference(name)) {
        ApplyProxy(engine, preferences);
    } else if (name == "general.useragent.override" && Holds<std::string>(preferences, name)) {
        ApplyUserAgent(engine, preferences);
    } else if (name == "dom.disable_open_during_load" && Holds<bool>(preferences, name)) {
        // Both this preference and the WebGL one are negative: a true value here turns the engine
        // setting off.
        webkit_settings_set_javascript_can_open_windows_automatically(engine.Settings(), !preferences.Bool(name));
    } else if (name == "webgl.disabled" && Holds<bool>(preferences, name)) {
        webkit_settings_set_enable_webgl(engine.Settings(), !preferences.Bool(name));
    } else if (name == "javascript.enabled" && Holds<bool>(preferences, name)) {
        webkit_settings_set_enable_javascript(engine.Settings(), preferences.Bool(name));
    } else if (name == "network.cookie.cookieBehavior" && Holds<int32_t>(preferences, name)) {
        webkit_cookie_manager_set_accept_policy(engine.CookieManager(), CookiePolicy(preferences.Int(name)));
    }
}

} // namespace Impl
} // namespace OSGK
