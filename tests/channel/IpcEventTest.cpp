// SPDX-License-Identifier: LGPL-2.1-or-later
#include "IpcEvent.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <mqueue.h>

namespace {

// Reads one message straight from the queue, with its priority.
struct RawMessage {
    // length is mq_receive's result: the byte count, or -1 if the queue was empty or its message
    // size exceeds the two bytes here.
    ssize_t length;
    char bytes[2];
    unsigned priority;
};

// The descriptor is non-blocking, so an empty queue returns at once instead of hanging the test.
RawMessage ReceiveRaw(const std::string& name)
{
    mqd_t queue = mq_open(("/" + name).c_str(), O_RDONLY | O_NONBLOCK);
    EXPECT_NE(queue, (mqd_t)-1);
    RawMessage message = {};
    message.length = mq_receive(queue, message.bytes, sizeof message.bytes, &message.priority);
    mq_close(queue);
    return message;
}

// mq_curmsgs counts messages sent but not yet received, and reading it consumes none of them.
long PendingMessages(const std::string& name)
{
    mqd_t queue = mq_open(("/" + name).c_str(), O_RDONLY);
    struct mq_attr attr = {};
    mq_getattr(queue, &attr);
    mq_close(queue);
    return attr.mq_curmsgs;
}

// Without O_CREAT the open fails once the name has been unlinked.
bool QueueExists(const std::string& name)
{
    mqd_t queue = mq_open(("/" + name).c_str(), O_RDONLY);
    if (queue == (mqd_t)-1)
        return false;
    mq_close(queue);
    return true;
}

class QueueTest : public ::testing::Test {
protected:
    // The waiter must create the queue before the poster opens it, because Init with false fails
    // on a name that has no queue.
    void SetUp() override
    {
        name = MakeUniqueQueueName();
        ASSERT_TRUE(waiter.Init(name, true));
        ASSERT_TRUE(poster.Init(name, false));
    }
    std::string name;
    IpcEventWaiter waiter;
    IpcEventPoster poster;
};

TEST_F(QueueTest, NullPostIsOneNulByteAtPriorityFive)
{
    EXPECT_EQ(poster.Post(nullptr), IPC_POST_OK);
    RawMessage message = ReceiveRaw(name);
    EXPECT_EQ(message.length, 1);
    EXPECT_EQ(message.bytes[0], '\0');
    EXPECT_EQ(message.priority, 5u);
}

TEST_F(QueueTest, OneCharacterPayloadReachesTheWaiter)
{
    const std::string payload = "x";
    poster.Post(&payload);
    std::string out = "junk";
    EXPECT_EQ(waiter.TimedWait(0, &out), IPC_WAIT_RECEIVED);
    EXPECT_EQ(out, "x");
}

TEST_F(QueueTest, SixthPostToAFullQueueIsDroppedWithoutBlocking)
{
    for (int i = 0; i < 5; ++i)
        poster.Post(nullptr);
    // Five posts fill the queue. The sixth still reports IPC_POST_OK, but the count stays at five,
    // so that message was dropped.
    EXPECT_EQ(poster.Post(nullptr), IPC_POST_OK);
    EXPECT_EQ(PendingMessages(name), 5);
}

TEST_F(QueueTest, ZeroWaitConsumesOneMessageOrTimesOut)
{
    std::string out = "junk";
    // A timeout also clears out.
    EXPECT_EQ(waiter.TimedWait(0, &out), IPC_WAIT_TIMEOUT);
    EXPECT_EQ(out, "");
    poster.Post(nullptr);
    poster.Post(nullptr);
    EXPECT_EQ(waiter.TimedWait(0, nullptr), IPC_WAIT_RECEIVED);
    EXPECT_EQ(PendingMessages(name), 1);
}

TEST_F(QueueTest, WaitReturnsWhenTheTimeoutPasses)
{
    const auto start = std::chrono::steady_clock::now();
    // Timeouts count microseconds, so 50000 is 50 ms.
    EXPECT_EQ(waiter.TimedWait(50000, nullptr), IPC_WAIT_TIMEOUT);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(45));
}

TEST(IpcDeadline, NanosecondsCarryIntoSeconds)
{
    // Microseconds are added to the timespec with a carry into seconds. For example, 999000000 ns
    // plus 1000 µs is one second, giving {11, 0}, and 2500000 µs adds 2 s and 500000000 ns, giving
    // {12, 500000500}.
    struct Case {
        timespec now;
        int timeout;
        timespec expected;
    } cases[] = {
        {{10, 999000000}, 1000, {11, 0}},
        {{10, 999999999}, 1, {11, 999}},
        {{10, 500}, 2500000, {12, 500000500}},
        {{10, 0}, 0, {10, 0}},
    };
    for (const Case& c : cases) {
        const timespec deadline = IpcDeadlineAfter(c.now, c.timeout);
        EXPECT_EQ(deadline.tv_sec, c.expected.tv_sec) << c.timeout;
        EXPECT_EQ(deadline.tv_nsec, c.expected.tv_nsec) << c.timeout;
    }
}

TEST(IpcEndsNotOpen, ReportNotOpenAtOnce)
{
    IpcEventPoster poster;
    IpcEventWaiter waiter;
    // Ends that were never opened, and a poster whose Init failed, return NOT_OPEN without waiting
    // out the timeout.
    EXPECT_EQ(poster.Post(nullptr), IPC_POST_NOT_OPEN);
    EXPECT_EQ(waiter.TimedWait(1000000, nullptr), IPC_WAIT_NOT_OPEN);
    EXPECT_FALSE(poster.Init(MakeUniqueQueueName(), false));
    EXPECT_EQ(poster.Post(nullptr), IPC_POST_NOT_OPEN);
}

TEST(IpcQueueName, TwoClientsNeverShareAQueue)
{
    const std::string first = MakeUniqueQueueName();
    const std::string second = MakeUniqueQueueName();
    EXPECT_NE(first, second);
    IpcEventWaiter a, b;
    ASSERT_TRUE(a.Init(first, true));
    // Creating refuses a name that already has a queue.
    EXPECT_FALSE(b.Init(first, true)) << "an existing queue must not be taken over";
}

TEST(IpcQueueName, OnlyTheCreatingEndRemovesTheName)
{
    const std::string name = MakeUniqueQueueName();
    {
        IpcEventWaiter waiter;
        ASSERT_TRUE(waiter.Init(name, true));
        {
            IpcEventPoster poster;
            ASSERT_TRUE(poster.Init(name, false));
        }
        // Only the creating end unlinks the name: destroying the poster leaves the queue, and
        // destroying the waiter removes it.
        EXPECT_TRUE(QueueExists(name));
    }
    EXPECT_FALSE(QueueExists(name));
}

} // namespace
