// SPDX-License-Identifier: LGPL-2.1-or-later
#include "InstalledRunDirectory.h"

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

// If mkdtemp fails, prefix stays empty, Installed() is false and Path() is empty.
InstalledRunDirectory::InstalledRunDirectory()
{
    char pattern[] = "/tmp/kestu-install-XXXXXX";
    if (!mkdtemp(pattern))
        return;
    prefix = pattern;
    // The paths are quoted for the shell and the install's output is discarded. Only an exit
    // status of 0 counts as installed.
    const std::string install = std::string("\"") + KESTU_TEST_CMAKE + "\" --install \"" + KESTU_TEST_BUILD_DIR +
                                "\" --prefix \"" + prefix + "\" >/dev/null";
    installed = std::system(install.c_str()) == 0;
    const fs::path playerDir(KESTU_TEST_PLAYER_DIR);
    // An absolute player directory is used as it is; a relative one is taken under the fresh
    // prefix.
    runDirectory = (playerDir.is_absolute() ? playerDir : fs::path(prefix) / playerDir).string();
}

InstalledRunDirectory::~InstalledRunDirectory()
{
    // The guard keeps anything from being removed when no prefix was made.
    if (!prefix.empty())
        fs::remove_all(prefix);
}
