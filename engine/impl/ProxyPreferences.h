// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "PreferenceTable.h"

#include <string>
#include <utility>
#include <vector>

namespace OSGK {
namespace Impl {

// The proxy set-up that the "network.proxy.*" preferences describe.
struct ProxyChoice {
    enum class Mode { Direct, System, Custom };
    Mode mode = Mode::Direct;
    std::string defaultProxy; // empty: no proxy for schemes not listed
    std::vector<std::pair<std::string, std::string>> schemeProxies;
    std::vector<std::string> ignoreHosts;
};

bool IsProxyPreference(const std::string& name);
ProxyChoice ProxyChoiceFromPreferences(const PreferenceTable& preferences);

} // namespace Impl
} // namespace OSGK
