// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "EngineContext.h"
#include "PreferenceTable.h"

#include <string>

namespace OSGK {
namespace Impl {

// Carries the preferences the engine understands over to it: the user-agent
// override, pop-up blocking, script, cookie behaviour and proxy settings.
// Other names stay in the table only.
void ApplyPreference(const EngineContext& engine, const PreferenceTable& preferences, const std::string& name);

} // namespace Impl
} // namespace OSGK
