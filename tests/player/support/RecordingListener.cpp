/*
 * Keeps each listener call as a line in a vector guarded by one mutex. Record appends a line and
 * wakes every waiter, and WaitFor sleeps on the condition variable until that exact line is
 * present or the timeout ends.
 */
#include "RecordingListener.h"

#include <algorithm>

void RecordingListener::Record(const std::string& call)
{
    std::lock_guard<std::mutex> hold(lock);
    calls.push_back(call);
    changed.notify_all();
}

bool RecordingListener::WaitFor(const std::string& call, std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> hold(lock);
    return changed.wait_for(hold, timeout,
                            [&] { return std::find(calls.begin(), calls.end(), call) != calls.end(); });
}

std::vector<std::string> RecordingListener::Calls()
{
    std::lock_guard<std::mutex> hold(lock);
    return calls;
}

int RecordingListener::Count(const std::string& call)
{
    std::lock_guard<std::mutex> hold(lock);
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}
