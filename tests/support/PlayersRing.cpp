// SPDX-License-Identifier: LGPL-2.1-or-later
#include "PlayersRing.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

int OpenPlayersRing(pid_t player, std::string* folder)
{
    const std::string fds = "/proc/" + std::to_string(player) + "/fd";
    DIR* listing = opendir(fds.c_str());
    int file = -1;
    // Walks /proc/<pid>/fd and reopens the first descriptor whose link target contains /ring-.
    // Opening through the /proc link works even after the file's name was removed. folder gets the
    // target up to /ring-.
    while (listing && file < 0) {
        const dirent* entry = readdir(listing);
        if (!entry)
            break;
        // Zeroed and read with one byte to spare, since readlink writes no terminating NUL.
        char target[4096] = {};
        const std::string fd = fds + "/" + entry->d_name;
        if (readlink(fd.c_str(), target, sizeof target - 1) <= 0)
            continue;
        const std::string path = target;
        const size_t ring = path.find("/ring-");
        if (ring == std::string::npos)
            continue;
        file = open(fd.c_str(), O_RDWR | O_CLOEXEC);
        if (file >= 0 && folder)
            *folder = path.substr(0, ring);
    }
    if (listing)
        closedir(listing);
    return file;
}
