// SPDX-License-Identifier: LGPL-2.1-or-later
#include "StaleChannelFiles.h"

#include "FrameBuffer.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mqueue.h>
#include <sys/stat.h>
#include <unistd.h>

namespace stale_channel_files {

namespace {

// The whole name is "ks-mm-<digits>-<digits>.img".
bool IsFrameFileName(const char* name)
{
    int end = -1;
    std::sscanf(name, "ks-mm-%*[0-9]-%*[0-9].img%n", &end);
    return end > 0 && name[end] == '\0';
}

// The whole name is "ks-<digits>-<digits>-<digits>"; pid receives the second.
bool IsSignalQueueName(const char* name, long* pid)
{
    int end = -1;
    std::sscanf(name, "ks-%*[0-9]-%ld-%*[0-9]%n", pid, &end);
    return end > 0 && name[end] == '\0' && *pid > 0;
}

// This user's, owner-only, of the expected type.
bool OwnedPrivately(const struct stat& status)
{
    return status.st_uid == geteuid() && (status.st_mode & 077) == 0;
}

// The owner a frame file's header names, or 0 when the file is not a
// finished frame file of a client.
long FrameFileOwner(int fd)
{
    char header[kFrameHeaderSize];
    if (pread(fd, header, sizeof header, 0) != static_cast<ssize_t>(sizeof header))
        return 0;
    FrameHeaderView view(header, NativeFrameHeaderLayout());
    return view.HasMagic() ? static_cast<long>(view.OwnerPid()) : 0;
}

bool IsStaleFrameFile(int directoryFd, const char* name, struct stat* status)
{
    const int fd = openat(directoryFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd == -1)
        return false;
    bool stale = false;
    if (fstat(fd, status) == 0 && S_ISREG(status->st_mode) && OwnedPrivately(*status) &&
        static_cast<size_t>(status->st_size) == kFrameFileSize) {
        const long owner = FrameFileOwner(fd);
        stale = owner > 0 && !ProcessExists(owner);
    }
    close(fd);
    return stale;
}

// Removes name only while it is still the file that was examined.
bool RemoveIfUnchanged(int directoryFd, const char* name, const struct stat& examined)
{
    struct stat now;
    if (fstatat(directoryFd, name, &now, AT_SYMLINK_NOFOLLOW) != 0 || now.st_dev != examined.st_dev ||
        now.st_ino != examined.st_ino)
        return false;
    return unlinkat(directoryFd, name, 0) == 0;
}

// Offers every name in the directory to remove(directory fd, name), which
// answers whether it removed it; returns how many it did.
template <typename Remove>
int RemoveEntries(const std::string& directory, Remove remove)
{
    DIR* entries = opendir(directory.c_str());
    if (!entries)
        return 0;
    const int directoryFd = dirfd(entries);
    int removed = 0;
    while (const dirent* entry = readdir(entries))
        removed += remove(directoryFd, entry->d_name) ? 1 : 0;
    closedir(entries);
    return removed;
}

} // namespace

bool ProcessExists(long pid)
{
    return pid > 0 && (kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

int RemoveFrameFiles(const std::string& directory)
{
    return RemoveEntries(directory, [](int directoryFd, const char* name) {
        struct stat status;
        return IsFrameFileName(name) && IsStaleFrameFile(directoryFd, name, &status) &&
               RemoveIfUnchanged(directoryFd, name, status);
    });
}

int RemoveSignalQueues(const std::string& directory)
{
    return RemoveEntries(directory, [](int directoryFd, const char* name) {
        long pid = 0;
        struct stat status;
        if (!IsSignalQueueName(name, &pid) || ProcessExists(pid) ||
            fstatat(directoryFd, name, &status, AT_SYMLINK_NOFOLLOW) != 0 || !OwnedPrivately(status))
            return false;
        return mq_unlink(("/" + std::string(name)).c_str()) == 0;
    });
}

} // namespace stale_channel_files
