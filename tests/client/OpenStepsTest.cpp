// SPDX-License-Identifier: LGPL-2.1-or-later
// An Open that fails part way: the step is named on the host's output and
// what the earlier steps made is undone.

#include "FlashClient.h"

#include "StandinHarness.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define KESTU_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KESTU_SANITIZED 1
#endif
#endif

#ifndef KESTU_SANITIZED
// The allocations of this test program, so that one of them can fail: the
// allocation of the calling thread that brings failAllocationIn to 0 throws.
thread_local long failAllocationIn = 0;

void* operator new(std::size_t size)
{
    if (failAllocationIn > 0 && --failAllocationIn == 0)
        throw std::bad_alloc();
    if (void* memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}
void operator delete(void* memory) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}
#endif

namespace {

std::vector<int> OpenDescriptors()
{
    std::vector<int> open;
    DIR* folder = opendir("/proc/self/fd");
    const int own = dirfd(folder);
    while (dirent* entry = readdir(folder))
        if (entry->d_name[0] != '.' && std::stoi(entry->d_name) != own)
            open.push_back(std::stoi(entry->d_name));
    closedir(folder);
    return open;
}

// The lowest limit under which exactly `spare` descriptor numbers are free.
rlim_t LimitLeaving(int spare)
{
    std::vector<int> open = OpenDescriptors();
    int fd = 0;
    for (;; ++fd) {
        if (std::find(open.begin(), open.end(), fd) == open.end() && spare-- == 0)
            return static_cast<rlim_t>(fd);
    }
}

// The frame file and the frame-signal queue take one descriptor each (the
// clean-up of stale files one more for a moment); the first pipe finds none.
TEST(OpenSteps, APipeThatCannotBeMadeIsNamedAndTheFrameBufferAndQueueGo)
{
#ifdef KESTU_SANITIZED
    GTEST_SKIP() << "the sanitizer runtime needs descriptors of its own to check each call";
#endif
    FlashClient client;
    const size_t before = OpenDescriptors().size();
    struct rlimit previous;
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &previous), 0);
    const char* names[] = {"src"};
    const char* values[] = {"http://127.0.0.1:1/"};
    testing::internal::CaptureStdout();
    const struct rlimit tight = {LimitLeaving(2), previous.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
    const int opened = client.Open(1, names, values);
    setrlimit(RLIMIT_NOFILE, &previous);
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(output, "failed to create read pipe. Reason: Too many open files");
    EXPECT_FALSE(client.IsOpen());
    EXPECT_EQ(client.GetSemaphoreId(), -1);
    EXPECT_EQ(OpenDescriptors().size(), before) << "the frame file and the queue are closed";
}

// Each allocation of an open in turn fails, until the open succeeds: every
// failure is named as what it is, and leaves no descriptor, no child and
// no queue behind.
TEST(OpenSteps, AnAllocationThatFailsIsNamedAndWhatTheOpenMadeGoes)
{
#ifdef KESTU_SANITIZED
    GTEST_SKIP() << "the sanitizer runtime keeps the allocation functions";
#else
    standin::Folder folder;
    FlashClient* client = FlashCreate(0);
    FlashSetWorkingPath(client, folder.Path().c_str());
    const size_t before = OpenDescriptors().size();
    const std::string queuePrefix = "-" + std::to_string(getpid()) + "-";
    const char* names[] = {"src"};
    const char* values[] = {"http://127.0.0.1:1/"};
    int opened = 0;
    for (long failing = 1; !opened && failing < 100000; ++failing) {
        SCOPED_TRACE("allocation " + std::to_string(failing));
        testing::internal::CaptureStdout();
        failAllocationIn = failing;
        opened = FlashOpen(client, 1, names, values);
        failAllocationIn = 0;
        const std::string output = testing::internal::GetCapturedStdout();
        if (opened)
            break;
        EXPECT_EQ(output, "failed to allocate memory. Reason: Cannot allocate memory");
        EXPECT_EQ(OpenDescriptors().size(), before);
        EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << "no child is left";
        DIR* queues = opendir("/dev/mqueue");
        while (const dirent* entry = queues ? readdir(queues) : nullptr)
            EXPECT_EQ(std::string(entry->d_name).find(queuePrefix), std::string::npos) << entry->d_name;
        if (queues)
            closedir(queues);
        if (HasFailure())
            break;
    }
    EXPECT_EQ(opened, 1);
    FlashClose(client);
#endif
}

} // namespace
