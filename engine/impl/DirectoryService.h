// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "osgk/osgk_types.h"

#include <string>
#include <vector>

namespace OSGK {
namespace Impl {

// Where the engine keeps its profile: the profile directory holds the
// engine's data (cookies, storage), the local profile directory its caches.
class DirectoryService {
public:
    void SetProfileDirectory(const char* path);
    void SetLocalProfileDirectory(const char* path);
    void AddComponentsPath(const char* path);

    // "ProfD"/"ProfDS": the profile directory; "ProfLD"/"ProfLDS": the local
    // profile directory, else the profile directory. Other keys and empty
    // directories answer OSGK_ERROR_NOT_AVAILABLE.
    OSGK_GeckoResult GetFile(const char* key, bool* persistent, std::string* directory) const;

    // Makes both profile directories, owner-only.
    void CreateProfileDirectories() const;

    const std::vector<std::string>& ComponentsPaths() const { return componentsPaths; }

private:
    std::vector<std::string> componentsPaths;
    std::string profileDir;
    std::string localProfileDir;
};

} // namespace Impl
} // namespace OSGK
