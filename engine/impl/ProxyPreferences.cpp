// SPDX-License-Identifier: LGPL-2.1-or-later
#include "ProxyPreferences.h"

#include <glib.h>

namespace OSGK {
namespace Impl {

namespace {

// The values "network.proxy.type" takes; 3 has no name here, so it falls to the default case and
// means a direct connection.
enum ProxyType { kDirect = 0, kManual = 1, kAutoConfig = 2, kAutoDetect = 4, kSystem = 5 };

std::string ProxyUri(const char* scheme, const std::string& host, int32_t port)
{
    // An unset host or port (String gives "", Int gives 0), or a port outside 1..65535, gives no
    // proxy rather than a URI with a bad port.
    if (host.empty() || port <= 0 || port > 65535)
        return {};
    return std::string(scheme) + "://" + host + ":" + std::to_string(port);
}

std::string PreferenceProxy(const PreferenceTable& preferences, const char* kind, const char* scheme)
{
    std::string prefix = std::string("network.proxy.") + kind;
    return ProxyUri(scheme, preferences.String(prefix), preferences.Int(prefix + "_port"));
}

std::vector<std::string> IgnoreHosts(const std::string& list)
{
    std::vector<std::string> hosts;
    // Commas, spaces and tabs all separate, and each run of them leaves empty parts, skipped
    // below: "a, b" splits to "a", "", "b".
    gchar** parts = g_strsplit_set(list.c_str(), ", \t", -1);
    for (gchar** part = parts; *part; ++part) {
        if (**part)
            hosts.emplace_back(*part);
    }
    g_strfreev(parts);
    return hosts;
}

ProxyChoice ManualChoice(const PreferenceTable& preferences)
{
    ProxyChoice choice;
    choice.mode = ProxyChoice::Mode::Custom;
    choice.ignoreHosts = IgnoreHosts(preferences.String("network.proxy.no_proxies_on"));

    std::string http = PreferenceProxy(preferences, "http", "http");
    // Shared settings send every scheme to the HTTP proxy; with no HTTP proxy set, sharing is
    // ignored and the per-scheme preferences are read.
    if (preferences.Bool("network.proxy.share_proxy_settings") && !http.empty()) {
        choice.defaultProxy = http;
        return choice;
    }
    if (!http.empty())
        choice.schemeProxies.emplace_back("http", http);
    std::string ssl = PreferenceProxy(preferences, "ssl", "http");
    if (!ssl.empty())
        choice.schemeProxies.emplace_back("https", ssl);
    // Any version other than 4, unset included, gives socks5; the SOCKS proxy serves every scheme
    // not listed, and is empty when unset.
    const char* socksScheme = preferences.Int("network.proxy.socks_version", 5) == 4 ? "socks4" : "socks5";
    choice.defaultProxy = PreferenceProxy(preferences, "socks", socksScheme);
    return choice;
}

} // namespace

bool IsProxyPreference(const std::string& name)
{
    return g_str_has_prefix(name.c_str(), "network.proxy.");
}

ProxyChoice ProxyChoiceFromPreferences(const PreferenceTable& preferences)
{
    // An unset type reads as kDirect.
    switch (preferences.Int("network.proxy.type", kDirect)) {
    case kManual:
        return ManualChoice(preferences);
    case kAutoConfig:
    case kAutoDetect:
    // Auto-config, auto-detect and system all hand over to the system's settings; no auto-config
    // address preference is read here.
    case kSystem: {
        ProxyChoice choice;
        choice.mode = ProxyChoice::Mode::System;
        return choice;
    }
    default:
        return ProxyChoice{};
    }
}

} // namespace Impl
} // namespace OSGK
