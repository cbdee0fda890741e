// SPDX-License-Identifier: LGPL-2.1-or-later
#include "ChannelRemains.h"

#include "FlashClient.h"
#include "FrameBuffer.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <mqueue.h>
#include <sys/sem.h>
#include <sys/stat.h>
#include <unistd.h>

// Keeps the player's pid and the names or ids of its three channel objects, so they can still be
// checked after the client is closed or the player killed.
ClientChannel ChannelOf(FlashClient* client)
{
    ClientChannel channel;
    channel.player = client->GetPlayerPid();
    channel.frameFile = client->GetFrameFilePath();
    channel.semaphoreId = client->GetSemaphoreId();
    channel.queueName = client->GetQueueName();
    return channel;
}

bool FrameFileExists(const std::string& path)
{
    struct stat status;
    // lstat counts a link as existing without following it; an empty path is never a file.
    return !path.empty() && lstat(path.c_str(), &status) == 0;
}

bool SemaphoreExists(int semaphoreId)
{
    struct semid_ds status;
    // IPC_STAT succeeds only while the set exists; -1 stands for no semaphore.
    return semaphoreId != -1 && semctl(semaphoreId, 0, IPC_STAT, &status) == 0;
}

bool QueueExists(const std::string& queueName)
{
    if (queueName.empty())
        return false;
    // Opening read-only and non-blocking only tests existence; any failure other than ENOENT, such
    // as EACCES, counts as the queue being there.
    const mqd_t queue = mq_open(("/" + queueName).c_str(), O_RDONLY | O_NONBLOCK);
    if (queue == (mqd_t)-1)
        return errno != ENOENT;
    mq_close(queue);
    return true;
}

bool QueueFileSystemMounted()
{
    return access("/dev/mqueue", F_OK) == 0;
}

bool ProcessGone(pid_t pid)
{
    // A zombie still has its /proc entry, so this is false for it.
    return access(("/proc/" + std::to_string(pid)).c_str(), F_OK) != 0;
}

bool ProcessEnded(pid_t pid)
{
    // When the stat file cannot be read, the process is taken as gone and so ended.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return true;
    // The name in parentheses may itself hold ")" or spaces, so the last ")" is used; the state
    // letter is two characters after it: "42 (a) b) Z 1" gives Z.
    const size_t nameEnd = line.rfind(')');
    return nameEnd != std::string::npos && nameEnd + 2 < line.size() && line[nameEnd + 2] == 'Z';
}

std::vector<std::string> Remains(const ClientChannel& channel)
{
    std::vector<std::string> remains;
    if (!ProcessGone(channel.player))
        remains.push_back("player " + std::to_string(channel.player));
    if (FrameFileExists(channel.frameFile))
        remains.push_back("frame file " + channel.frameFile);
    if (SemaphoreExists(channel.semaphoreId))
        remains.push_back("semaphore " + std::to_string(channel.semaphoreId));
    if (QueueExists(channel.queueName))
        remains.push_back("queue " + channel.queueName);
    return remains;
}

namespace {

// Returns full paths; a directory that cannot be opened gives an empty list, and "." and ".." are
// passed to wanted like any name.
std::vector<std::string> NamesIn(const char* directory, const std::function<bool(const std::string&)>& wanted)
{
    std::vector<std::string> names;
    DIR* entries = opendir(directory);
    for (dirent* entry; entries && (entry = readdir(entries));)
        if (wanted(entry->d_name))
            names.push_back(std::string(directory) + "/" + entry->d_name);
    if (entries)
        closedir(entries);
    return names;
}

pid_t FrameFileOwner(const std::string& path)
{
    // O_NOFOLLOW makes a link fail to open, so a link yields -1 instead of its target's owner; a
    // short read or a header without the magic also yields -1.
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd == -1)
        return -1;
    char header[kFrameHeaderSize] = {};
    const bool read = pread(fd, header, sizeof header, 0) == static_cast<ssize_t>(sizeof header);
    close(fd);
    FrameHeaderView view(header, NativeFrameHeaderLayout());
    return read && view.HasMagic() ? static_cast<pid_t>(view.OwnerPid()) : -1;
}

} // namespace

std::vector<std::string> FrameFilesOwnedBy(pid_t owner)
{
    return NamesIn("/tmp", [&](const std::string& name) {
        // The name prefix is checked first, so only files under the client's naming are opened.
        return name.rfind("ks-mm-", 0) == 0 && FrameFileOwner("/tmp/" + name) == owner;
    });
}

int SemaphoreValue(int semaphoreId)
{
    // GETVAL gives the current value, or -1 if the set is gone.
    return semctl(semaphoreId, 0, GETVAL);
}

pid_t SemaphoreLastChanger(int semaphoreId)
{
    // GETPID gives the pid of the last process that performed an operation on the semaphore, or -1
    // on error.
    return semctl(semaphoreId, 0, GETPID);
}
