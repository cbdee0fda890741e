// SPDX-License-Identifier: LGPL-2.1-or-later
#include "StaleFolders.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace OSGK {
namespace Impl {

// Every entry of `parent` whose name starts with `prefix` is checked in turn; a folder that cannot
// be opened leaves nothing to do.
void RemoveStaleFolders(const std::string& parent, const char* prefix,
                        const std::function<void(const std::string& folder)>& empty)
{
    DIR* folder = opendir(parent.c_str());
    if (!folder)
        return;
    const size_t prefixLength = std::strlen(prefix);
    while (const dirent* entry = readdir(folder)) {
        if (std::strncmp(entry->d_name, prefix, prefixLength) != 0)
            continue;
        char* end = nullptr;
        // The decimal number right after the prefix is the process: with prefix "p" and the name
        // "p4321-Ab3dEf", process is 4321 and end points at the dash.
        const long process = std::strtol(entry->d_name + prefixLength, &end, 10);
        // A name with no number, zero, a negative one or no dash after it is skipped, as is any
        // whose process still exists. Signal 0 only tests, and a failure other than ESRCH (such as
        // EPERM) counts as alive.
        if (process <= 0 || *end != '-' || kill(static_cast<pid_t>(process), 0) == 0 || errno != ESRCH)
            continue;
        const std::string stale = parent + "/" + entry->d_name;
        struct stat about {};
        // lstat does not follow links, so a link is left alone; only a directory owned by this
        // effective user, with no group or other permission bits, goes.
        if (lstat(stale.c_str(), &about) != 0 || !S_ISDIR(about.st_mode) || about.st_uid != geteuid() ||
            (about.st_mode & 077) != 0)
            continue;
        // rmdir fails, and the folder stays, if the callback leaves anything in it.
        empty(stale);
        rmdir(stale.c_str());
    }
    closedir(folder);
}

} // namespace Impl
} // namespace OSGK
