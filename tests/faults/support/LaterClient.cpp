// SPDX-License-Identifier: LGPL-2.1-or-later
#include "LaterClient.h"

#include "ChannelRemains.h"
#include "flashclient.h"

#include <cstdlib>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Opens and closes a client in a new temporary folder, and does the same in a forked child that
// first makes the queue file system visible at /dev/mqueue. The child reports through its exit
// status: 0 when the client opened, 1 when it did not, and 2 when there is no queue file system.
bool OpenAndCloseAClient()
{
    char folder[] = "/tmp/kestu-noplayer-XXXXXX";
    if (!mkdtemp(folder))
        return false;
    FlashClient* client = FlashCreate(0);
    FlashSetWorkingPath(client, folder);
    const char* names[] = {"src"};
    const char* values[] = {"about:blank"};
    // The client counts as opened only when FlashOpen returns exactly 1.
    const bool opened = FlashOpen(client, 1, names, values) == 1;
    FlashClose(client);
    rmdir(folder);
    return opened;
}

ChildOutcome OpenAndCloseAClientThatSeesTheQueues()
{
    const pid_t child = fork();
    if (child == 0) {
        // After unshare, / is made recursively private, so the tmpfs over /dev and the mqueue
        // mount stay inside this child's own namespace.
        const bool seen =
            QueueFileSystemMounted() ||
            (unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
             mount("none", "/dev", "tmpfs", 0, "mode=0755") == 0 && mkdir("/dev/mqueue", 0755) == 0 &&
             mount("none", "/dev/mqueue", "mqueue", 0, nullptr) == 0);
        _exit(!seen ? 2 : OpenAndCloseAClient() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child that was killed by a signal, and did not exit, also counts as failed.
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 1)
        return ChildOutcome::Failed;
    return WEXITSTATUS(status) == 2 ? ChildOutcome::NoQueueFileSystem : ChildOutcome::Done;
}
