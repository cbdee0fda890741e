// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <string>

// The player's run directory as `cmake --install` lays it out, installed
// from the build tree into a fresh prefix that goes away with the object.
class InstalledRunDirectory {
public:
    InstalledRunDirectory();
    ~InstalledRunDirectory();
    InstalledRunDirectory(const InstalledRunDirectory&) = delete;
    InstalledRunDirectory& operator=(const InstalledRunDirectory&) = delete;

    bool Installed() const { return installed; }
    const std::string& Path() const { return runDirectory; }

private:
    std::string prefix;
    std::string runDirectory;
    bool installed = false;
};
