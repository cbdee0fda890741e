// SPDX-License-Identifier: LGPL-2.1-or-later
#include "PlayerDirectory.h"

#include <glib.h>

#include <dlfcn.h>
#include <unistd.h>

namespace player_directory {

namespace {

// Uses dladdr on this function's own address to find the shared object this code was loaded from,
// and returns that file's folder. It returns an empty string when dladdr fails or gives no file
// name.
std::string PluginFolder()
{
    Dl_info info = {};
    if (dladdr(reinterpret_cast<void*>(&PluginFolder), &info) == 0 || !info.dli_fname)
        return std::string();
    gchar* folder = g_path_get_dirname(info.dli_fname);
    std::string result = folder;
    g_free(folder);
    return result;
}

// True only when folder/ProgramName is a regular file that this process may execute. A directory
// of that name, or a file without execute permission, does not count.
bool HasProgram(const std::string& folder)
{
    const std::string program = folder + "/" + ProgramName();
    return g_file_test(program.c_str(), G_FILE_TEST_IS_REGULAR) && access(program.c_str(), X_OK) == 0;
}

} // namespace

std::string ProgramName()
{
    return KESTU_PLAYER_PROGRAM;
}

// A non-empty KESTU_PLAYER_DIR is returned even when it holds no program; Check reports that
// later. The folder installed beside the plugin is used only when it holds the program. The build
// tree's folder is the unchecked last choice.
std::string Default()
{
    if (const char* set = g_getenv("KESTU_PLAYER_DIR"); set && *set)
        return set;
    const std::string plugin = PluginFolder();
    if (!plugin.empty()) {
        const std::string installed = plugin + "/" KESTU_GST_INSTALLED_PLAYER_DIR;
        if (HasProgram(installed))
            return installed;
    }
    return KESTU_GST_BUILD_RUN_DIR;
}

// An empty folder and a folder without the program give different messages. Only a folder holding
// an executable program gives the empty string.
std::string Check(const std::string& folder)
{
    if (folder.empty())
        return "no player directory: set the player-directory property or KESTU_PLAYER_DIR";
    if (!HasProgram(folder))
        return "the player directory " + folder + " holds no player program " + ProgramName();
    return std::string();
}

} // namespace player_directory
