// SPDX-License-Identifier: LGPL-2.1-or-later
// A frame waiter whose thread cannot be made (the process's address space
// is full) says so and leaves nothing behind: no exception reaches the
// caller, which drops the tap, and no source is left in the main context.
#include "FrameWaiter.h"
#include "VideoTapRing.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>

namespace {

// The process's address space now, in bytes.
rlim_t AddressSpace()
{
    unsigned long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    return static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
}

TEST(FrameWaiter, AWaiterWhoseThreadCannotBeMadeLeavesNothingBehind)
{
    char made[] = "/tmp/kestu-waiter-test-XXXXXX";
    ASSERT_NE(mkdtemp(made), nullptr);
    const std::string folder = made;
    videotap::RingWriter writer;
    std::string error;
    ASSERT_TRUE(writer.Create(videotap::RingName(folder, getpid(), 0), &error)) << error;
    auto reader = std::make_shared<videotap::RingReader>();
    ASSERT_TRUE(reader->Open(writer.Name(), &error)) << error;

    // In a child, whose address space is then held to what it has and a
    // little more, and whose threads ask for stacks larger than that (so
    // that no stack the process keeps for reuse will do).
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        const rlim_t limit = AddressSpace() + 1024 * 1024;
        const rlimit held = {limit, limit};
        pthread_attr_t large;
        pthread_attr_init(&large);
        pthread_attr_setstacksize(&large, 64 * 1024 * 1024);
        if (setrlimit(RLIMIT_AS, &held) != 0 || pthread_setattr_default_np(&large) != 0)
            _exit(3);
        int outcome = 0;
        try {
            OSGK::Impl::FrameWaiter waiter(reader, [] {});
            outcome = waiter.IsWaiting() ? 2 : 0;
        } catch (...) {
            outcome = 1;
        }
        _exit(outcome);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
    EXPECT_NE(WEXITSTATUS(status), 1) << "an exception left the waiter";
    EXPECT_NE(WEXITSTATUS(status), 2) << "the limit did not stop the thread";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    videotap::RemoveRing(writer.Name());
    rmdir(folder.c_str());
}

} // namespace
