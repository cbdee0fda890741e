#pragma once

#include <string>

namespace OSGK {
namespace Impl {

// An absolute path with symbolic links, "." and ".." resolved. A path whose
// last component does not exist yet keeps the canonical form of its parent.
std::string CanonicalPath(const std::string& path);

} // namespace Impl
} // namespace OSGK
