// SPDX-License-Identifier: LGPL-2.1-or-later
#include "IpcEvent.h"

#include "FWLog.h"

#include <atomic>
#include <cassert>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr long kMaxMessages = 5;
// Two bytes hold the longest payload Post sends: one character and its terminating NUL.
constexpr long kMessageSize = 2;
constexpr unsigned kSignalPriority = 5;

mqd_t OpenQueue(const std::string& queueName, int access, bool create)
{
    struct mq_attr attr = {};
    attr.mq_flags = 0;
    attr.mq_maxmsg = kMaxMessages;
    attr.mq_msgsize = kMessageSize;
    attr.mq_curmsgs = 0;
    int flags = access;
    // O_EXCL makes a creating open fail when the name already exists, so a creating end never
    // shares a queue it did not make.
    if (create)
        flags |= O_CREAT | O_EXCL;
    return mq_open(queueName.c_str(), flags, 0600, &attr);
}

void CloseQueue(mqd_t& queue, const std::string& queueName, bool removeName)
{
    if (queue == (mqd_t)-1)
        return;
    if (mq_close(queue) != 0)
        FWLog::GetInstance()->Log("mq_close FAILED\n");
    if (removeName)
        mq_unlink(queueName.c_str());
    // Marking the descriptor closed makes a second call do nothing, such as the waiter's
    // destructor after Close.
    queue = (mqd_t)-1;
}

} // namespace

timespec IpcDeadlineAfter(const timespec& now, int timeoutMicroseconds)
{
    timespec deadline = now;
    // Whole seconds and the remaining microseconds are added separately. With now at 10 s
    // 900000000 ns and 1500000 µs, the nanoseconds reach 1400000000 and carry to give 12 s
    // 400000000 ns. One carry is enough when now is normalised and the timeout is not negative.
    deadline.tv_sec += timeoutMicroseconds / 1000000;
    deadline.tv_nsec += (long)(timeoutMicroseconds % 1000000) * 1000;
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    return deadline;
}

std::string MakeUniqueQueueName()
{
    // The atomic counter keeps names distinct between threads of one process in the same second;
    // the process id separates processes.
    static std::atomic<unsigned> counter{0};
    char name[64];
    std::snprintf(name, sizeof name, "ks-%lu-%ld-%u", (unsigned long)time(nullptr), (long)getpid(),
                  counter.fetch_add(1));
    return name;
}

IpcEventPoster::IpcEventPoster() : queue((mqd_t)-1) {}

IpcEventPoster::~IpcEventPoster()
{
    CloseQueue(queue, queueName, created);
}

bool IpcEventPoster::Init(std::string name, bool create)
{
    queueName = "/" + name;
    queue = OpenQueue(queueName, O_WRONLY, create);
    created = create && queue != (mqd_t)-1;
    FWLog::GetInstance()->Log(queue == (mqd_t)-1 ? "IpcEventPoster mq_open FAILED on %s\n"
                                                 : "IpcEventPoster mq_open OK on %s\n",
                              queueName.c_str());
    return queue != (mqd_t)-1;
}

IPC_POST_STATUS IpcEventPoster::Post(const std::string* payload)
{
    if (queue == (mqd_t)-1)
        return IPC_POST_NOT_OPEN;
    assert(!payload || payload->length() < 2);
    const char empty = '\0';
    const char* bytes = payload ? payload->c_str() : &empty;
    const size_t length = payload ? payload->length() + 1 : 1;
    // A deadline in the past makes mq_timedsend return at once on a full queue instead of waiting,
    // so a post never blocks. The status reports only that the queue was open.
    const timespec longAgo = {0, 0};
    mq_timedsend(queue, bytes, length, kSignalPriority, &longAgo);
    return IPC_POST_OK;
}

IpcEventWaiter::IpcEventWaiter() : queue((mqd_t)-1) {}

IpcEventWaiter::~IpcEventWaiter()
{
    Close();
}

bool IpcEventWaiter::Init(std::string name, bool create)
{
    queueName = "/" + name;
    queue = OpenQueue(queueName, O_RDONLY, create);
    created = create && queue != (mqd_t)-1;
    FWLog::GetInstance()->Log(queue == (mqd_t)-1 ? "IpcEventWaiter mq_open FAILED on %s\n"
                                                 : "IpcEventWaiter mq_open OK on %s\n",
                              queueName.c_str());
    return queue != (mqd_t)-1;
}

void IpcEventWaiter::Close()
{
    CloseQueue(queue, queueName, created);
    created = false;
}

void IpcEventWaiter::RemoveName()
{
    if (created)
        mq_unlink(queueName.c_str());
    created = false;
}

IPC_WAIT_STATUS IpcEventWaiter::TimedWait(int timeout, std::string* out)
{
    if (queue == (mqd_t)-1) {
        if (out)
            out->clear();
        return IPC_WAIT_NOT_OPEN;
    }
    timespec now;
    // mq_timedreceive measures its absolute deadline against CLOCK_REALTIME, so the deadline is
    // built on that clock.
    clock_gettime(CLOCK_REALTIME, &now);
    const timespec deadline = IpcDeadlineAfter(now, timeout);
    // The extra zeroed byte keeps what arrives NUL terminated. The receive size equals the queue's
    // message size, which mq_timedreceive requires as a minimum.
    char buffer[kMessageSize + 1] = {};
    const ssize_t received = mq_timedreceive(queue, buffer, kMessageSize, nullptr, &deadline);
    // Any failure, an interrupted wait included, reads as a timeout with an empty payload.
    if (received < 0)
        buffer[0] = '\0';
    if (out)
        *out = buffer;
    return received < 0 ? IPC_WAIT_TIMEOUT : IPC_WAIT_RECEIVED;
}
