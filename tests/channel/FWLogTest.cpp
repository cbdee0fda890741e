// SPDX-License-Identifier: LGPL-2.1-or-later
#include "FWLog.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The log is a process-wide singleton; this test leaves it on standard error.
TEST(FWLog, WritesExactlyWhatItIsGivenAndNothingWhenOff)
{
    FWLog* log = FWLog::GetInstance();
    EXPECT_EQ(log->GetLogFile(), stderr);

    const std::string path = "/tmp/fwlog-test-" + std::to_string(getpid());
    ASSERT_NE(log->Open(path.c_str()), nullptr);
    log->Log("a %d", 1);
    log->Log("b\n");
    EXPECT_EQ(ReadFile(path), "a 1b\n") << "flushed at once, no prefix or added newline";
    log->Close();
    EXPECT_EQ(log->GetLogFile(), nullptr);
    log->Log("ignored\n");
    EXPECT_EQ(ReadFile(path), "a 1b\n");

    EXPECT_EQ(log->Open("/nonexistent-dir/log"), nullptr);
    log->Log("still off\n");
    unlink(path.c_str());

    // Back to standard error for the rest of the process.
    log->Open("/dev/stderr");
}

// The host reads the start-up time to stamp its own messages.
TEST(FWLog, DbgInitTakesTheStartUpTimeWhenCalled)
{
    timeval before = {}, after = {};
    gettimeofday(&before, nullptr);
    DbgInit();
    gettimeofday(&after, nullptr);
    EXPECT_FALSE(timercmp(&dbg_start_up_time, &before, <));
    EXPECT_FALSE(timercmp(&dbg_start_up_time, &after, >));
}

} // namespace
