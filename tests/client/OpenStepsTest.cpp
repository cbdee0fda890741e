// SPDX-License-Identifier: LGPL-2.1-or-later
// An Open that fails part way: the step is named on the host's output and
// what the earlier steps made is undone.

#include "FlashClient.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/resource.h>

#include <algorithm>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define KESTU_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KESTU_SANITIZED 1
#endif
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

} // namespace
