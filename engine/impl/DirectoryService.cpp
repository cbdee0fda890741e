// SPDX-License-Identifier: LGPL-2.1-or-later
#include "DirectoryService.h"

#include "CanonicalPath.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <cstring>

namespace OSGK {
namespace Impl {

namespace {

// Only used when a directory is created; existing directories are not changed.
constexpr int kProfileDirectoryMode = 0700;

// Both comparisons are exact and case-sensitive.
bool IsKey(const char* key, const char* a, const char* b)
{
    return std::strcmp(key, a) == 0 || std::strcmp(key, b) == 0;
}

} // namespace

// A null path clears the directory, which makes its keys answer OSGK_ERROR_NOT_AVAILABLE.
void DirectoryService::SetProfileDirectory(const char* path)
{
    profileDir = path ? CanonicalPath(path) : std::string();
}

void DirectoryService::SetLocalProfileDirectory(const char* path)
{
    localProfileDir = path ? CanonicalPath(path) : std::string();
}

// Null paths are skipped; repeated paths are kept each time they are added.
void DirectoryService::AddComponentsPath(const char* path)
{
    if (path)
        componentsPaths.push_back(CanonicalPath(path));
}

OSGK_GeckoResult DirectoryService::GetFile(const char* key, bool* persistent, std::string* directory) const
{
    if (!directory)
        return OSGK_ERROR_NULL_POINTER;
    // Cleared first, so every failure after this point leaves the output empty.
    directory->clear();
    if (!key)
        return OSGK_ERROR_NOT_AVAILABLE;

    const std::string* chosen = nullptr;
    if (IsKey(key, "ProfD", "ProfDS"))
        chosen = &profileDir;
    else if (IsKey(key, "ProfLD", "ProfLDS"))
        chosen = localProfileDir.empty() ? &profileDir : &localProfileDir;
    else
        return OSGK_ERROR_NOT_AVAILABLE;

    // Set before the emptiness check, so a key that names an unset directory still reports
    // persistent.
    if (persistent)
        *persistent = true;
    if (chosen->empty())
        return OSGK_ERROR_NOT_AVAILABLE;
    *directory = *chosen;
    return OSGK_OK;
}

void DirectoryService::CreateProfileDirectories() const
{
    // When the local directory is unset, "ProfLDS" falls back to the profile directory, and the
    // same directory is asked for twice.
    for (const char* key : {"ProfDS", "ProfLDS"}) {
        std::string directory;
        if (OSGK_FAILED(GetFile(key, nullptr, &directory)))
            continue;
        // A directory made before keeps its mode; a new one is owner-only.
        g_mkdir_with_parents(directory.c_str(), kProfileDirectoryMode);
    }
}

} // namespace Impl
} // namespace OSGK
