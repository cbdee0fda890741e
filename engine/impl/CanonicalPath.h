// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <string>

namespace OSGK {
namespace Impl {

// An absolute path with symbolic links, "." and ".." resolved. A path whose
// last component does not exist yet keeps the canonical form of its parent.
std::string CanonicalPath(const std::string& path);

} // namespace Impl
} // namespace OSGK
