// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <functional>
#include <string>

namespace OSGK {
namespace Impl {

// Removes the folders "<prefix><process>-XXXXXX" in `parent` that this
// user's processes made and left behind when they ended without removing
// them (killed, or ended at once): owner-only folders that are no links,
// whose process no longer exists. `empty` removes what such a folder holds
// (only what its maker puts there); the folder goes if that leaves it
// empty. Any thread.
void RemoveStaleFolders(const std::string& parent, const char* prefix,
                        const std::function<void(const std::string& folder)>& empty);

} // namespace Impl
} // namespace OSGK
