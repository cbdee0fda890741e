// SPDX-License-Identifier: LGPL-2.1-or-later
#include "RunLocations.h"

#include <glib.h>

#include <cstdlib>
#include <unistd.h>

namespace run_locations {

namespace {

// Finds the player's run directory and the bundled demo. Installed locations are taken relative to
// the folder of /proc/self/exe, or to "." when that link cannot be read. Each is used only when
// its marker file exists (the player program, or index.html); otherwise the build-tree path
// compiled in as a string-literal macro is returned. PlayerFolder puts an explicit choice first,
// then a non-empty KESTU_PLAYER_DIR.
std::string ExecutableFolder()
{
    gchar* self = g_file_read_link("/proc/self/exe", nullptr);
    if (!self)
        return ".";
    gchar* folder = g_path_get_dirname(self);
    std::string result = folder;
    g_free(folder);
    g_free(self);
    return result;
}

bool Exists(const std::string& path)
{
    return g_file_test(path.c_str(), G_FILE_TEST_EXISTS);
}

} // namespace

std::string PlayerProgramName()
{
    return KESTU_PLAYER_PROGRAM;
}

std::string PlayerFolder(const std::string& chosen)
{
    if (!chosen.empty())
        return chosen;
    if (const char* set = std::getenv("KESTU_PLAYER_DIR"); set && *set)
        return set;
    const std::string installed = ExecutableFolder() + "/" KESTU_INSTALLED_PLAYER_DIR;
    if (Exists(installed + "/" + PlayerProgramName()))
        return installed;
    return KESTU_BUILD_RUN_DIR;
}

std::string DemoFolder()
{
    const std::string installed = ExecutableFolder() + "/" KESTU_INSTALLED_DEMO_DIR;
    if (Exists(installed + "/index.html"))
        return installed;
    return KESTU_BUILD_DEMO_DIR;
}

} // namespace run_locations
