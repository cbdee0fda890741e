// SPDX-License-Identifier: LGPL-2.1-or-later
// What a client takes for a dead host's leavings, and what it leaves alone.
// Files are planted in /tmp under the client's own naming; opening a client
// is what removes the stale ones.
#include "ChannelRemains.h"
#include "LaterClient.h"
#include "FlashClient.h"
#include "FrameBuffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fcntl.h>
#include <mqueue.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A process id that no longer runs: a child that has ended and been reaped.
pid_t DeadProcessId()
{
    // The child exits at once and is reaped, so its id names no running process unless the system
    // reuses it.
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

// The pid followed by a six-digit number (900000 up to 999999 for the first 100000 calls) gives
// names that differ per process and per call; pid 4321 gives "4321900000" on its first call.
std::string UniqueNumber()
{
    static std::atomic<int> counter{0};
    return std::to_string(getpid()) + std::to_string(900000 + counter++);
}

// One planted frame file; removed is what the test expects once a client has opened.
struct Planted {
    const char* what;
    bool ownerAlive;
    mode_t mode;
    size_t size;
    bool magic;
    const char* nameSuffix;  // after "ks-mm-<n>-<n>"
    bool removed;
};

// Writes a frame file as a client of owner would have left it.
void PlantFrameFile(const std::string& path, const Planted& file, pid_t owner)
{
    // O_EXCL makes creation fail on an existing path, so a leftover file stops the test instead of
    // being reused.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_NE(fd, -1) << path;
    ASSERT_EQ(ftruncate(fd, static_cast<off_t>(file.size)), 0);
    // The header is zero-filled, then Fill writes the owner's pid, 640 by 480, 2560 (640 times 4)
    // and a zero crop; overwriting the first byte is how the case without the magic is made.
    char header[kFrameHeaderSize] = {};
    FrameHeaderView view(header, NativeFrameHeaderLayout());
    const int32_t crop[4] = {};
    view.Fill(static_cast<uint32_t>(owner), 640, 480, 2560, crop);
    if (!file.magic)
        header[0] = 'X';
    ASSERT_EQ(pwrite(fd, header, sizeof header, 0), static_cast<ssize_t>(sizeof header));
    // fchmod, unlike open's mode, is not reduced by the umask, so the readable case really ends up
    // 0644.
    fchmod(fd, file.mode);
    close(fd);
}

// Only the first row is expected to be removed; each other row differs from it in exactly one
// field.
const Planted kPlanted[] = {
    {"a dead host's file", false, 0600, kFrameFileSize, true, ".img", true},
    {"a live host's file", true, 0600, kFrameFileSize, true, ".img", false},
    {"a file others may read", false, 0644, kFrameFileSize, true, ".img", false},
    {"a file of another size", false, 0600, kFrameHeaderSize + 1, true, ".img", false},
    {"a file without the magic", false, 0600, kFrameFileSize, false, ".img", false},
    {"a file of another name", false, 0600, kFrameFileSize, true, ".img.old", false},
};

TEST(StaleFiles, OnlyADeadHostsOwnerOnlyFrameFilesOfTheClientsNamingAreRemoved)
{
    const pid_t dead = DeadProcessId();
    std::vector<std::string> paths;
    for (const Planted& file : kPlanted) {
        // The "1" is fixed and the number unique; the suffix decides whether the name fits the
        // client's pattern.
        paths.push_back("/tmp/ks-mm-1-" + UniqueNumber() + file.nameSuffix);
        PlantFrameFile(paths.back(), file, file.ownerAlive ? getpid() : dead);
    }
    // A link under the client's naming to a dead host's file elsewhere.
    char elsewhere[] = "/tmp/kestu-target-XXXXXX";
    ASSERT_NE(mkdtemp(elsewhere), nullptr);
    const std::string target = std::string(elsewhere) + "/frame";
    PlantFrameFile(target, kPlanted[0], dead);
    const std::string link = "/tmp/ks-mm-1-" + UniqueNumber() + ".img";
    // The link points at a file that would itself qualify for removal; FrameFileExists uses lstat,
    // so it checks the link, not its target.
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);

    // Opening a client is what runs the cleanup being tested.
    EXPECT_TRUE(OpenAndCloseAClient());

    for (size_t i = 0; i < paths.size(); ++i) {
        EXPECT_EQ(FrameFileExists(paths[i]), !kPlanted[i].removed) << kPlanted[i].what;
        // Each file is unlinked whatever the result, so nothing planted stays in /tmp.
        unlink(paths[i].c_str());
    }
    EXPECT_TRUE(FrameFileExists(link)) << "a link is never followed";
    EXPECT_TRUE(FrameFileExists(target));
    unlink(link.c_str());
    unlink(target.c_str());
    rmdir(elsewhere);
}

TEST(StaleFiles, OnlyADeadHostsOwnerOnlySignalQueuesAreRemoved)
{
    const pid_t dead = DeadProcessId();
    struct Queue {
        const char* what;
        pid_t owner;
        mode_t mode;
        bool removed;
    } queues[] = {
        {"a dead host's queue", dead, 0600, true},
        {"a live host's queue", getpid(), 0600, false},
        {"a queue others may use", dead, 0644, false},
    };
    std::vector<std::string> names;
    for (const Queue& queue : queues) {
        // The owner's pid is part of the queue name: "ks-1-<owner>-<unique>".
        names.push_back("ks-1-" + std::to_string(queue.owner) + "-" + UniqueNumber());
        // With the umask at 0 the queue gets exactly the case's mode, so 0644 is not masked; the
        // old umask is restored right after.
        const mode_t mask = umask(0);
        const mqd_t made = mq_open(("/" + names.back()).c_str(), O_RDONLY | O_CREAT | O_EXCL, queue.mode, nullptr);
        umask(mask);
        ASSERT_NE(made, (mqd_t)-1) << queue.what;
        mq_close(made);
    }

    // The queues are unlinked whatever the outcome, before any skip, so a skipped run leaves none
    // behind; their presence is only checked when the child finished.
    const ChildOutcome outcome = OpenAndCloseAClientThatSeesTheQueues();
    for (size_t i = 0; i < names.size(); ++i) {
        if (outcome == ChildOutcome::Done) {
            EXPECT_EQ(QueueExists(names[i]), !queues[i].removed) << queues[i].what;
        }
        mq_unlink(("/" + names[i]).c_str());
    }
    if (outcome == ChildOutcome::NoQueueFileSystem)
        GTEST_SKIP() << "no queue file system at /dev/mqueue, and no right to mount one";
    EXPECT_EQ(outcome, ChildOutcome::Done);
}

} // namespace
