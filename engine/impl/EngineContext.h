// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace OSGK {
namespace Impl {

// The engine objects shared by all browsers of one embedding: the web
// context with its data manager, one settings object (so preferences hold
// for every browser) and the website policies views are made with.
class EngineContext {
public:
    // With an empty profile directory the engine keeps nothing on disk.
    EngineContext(const std::string& dataDirectory, const std::string& cacheDirectory);
    ~EngineContext();
    EngineContext(const EngineContext&) = delete;
    EngineContext& operator=(const EngineContext&) = delete;

    WebKitWebContext* Context() const { return context; }
    WebKitWebsiteDataManager* DataManager() const { return dataManager; }
    WebKitCookieManager* CookieManager() const;
    WebKitSettings* Settings() const { return settings; }
    WebKitWebsitePolicies* Policies() const { return policies; }

private:
    WebKitWebsiteDataManager* dataManager = nullptr;
    WebKitWebContext* context = nullptr;
    WebKitSettings* settings = nullptr;
    WebKitWebsitePolicies* policies = nullptr;
};

} // namespace Impl
} // namespace OSGK
