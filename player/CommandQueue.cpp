// SPDX-License-Identifier: LGPL-2.1-or-later
#include "CommandQueue.h"

CommandQueue::~CommandQueue()
{
    if (pollTimer)
        g_source_remove(pollTimer);
}

void CommandQueue::Queue(std::vector<std::string>&& batch)
{
    {
        std::lock_guard<std::mutex> hold(linesLock);
        for (std::string& line : batch)
            lines.push_back(std::move(line));
    }
    // Only one drain is pending at a time; lines queued before it runs are taken by that same
    // drain.
    if (!drainScheduled.exchange(true))
        g_idle_add_full(G_PRIORITY_DEFAULT, DrainCallback, this, nullptr);
}

gboolean CommandQueue::DrainCallback(gpointer data)
{
    CommandQueue* queue = static_cast<CommandQueue*>(data);
    // Cleared before running, so lines queued during the run schedule a fresh drain.
    queue->drainScheduled = false;
    queue->RunQueued();
    return G_SOURCE_REMOVE;
}

gboolean CommandQueue::PollCallback(gpointer data)
{
    static_cast<CommandQueue*>(data)->RunQueued();
    return G_SOURCE_CONTINUE;
}

void CommandQueue::Poll(guint intervalMs)
{
    mainThread.Check();
    // A second call keeps the first timer and its interval.
    if (!pollTimer)
        pollTimer = g_timeout_add(intervalMs, PollCallback, this);
}

void CommandQueue::RunQueued()
{
    mainThread.Check();
    if (running)
        return;
    running = true;
    std::string line;
    while (Take(line))
        run(line);
    running = false;
}

bool CommandQueue::Take(std::string& line)
{
    std::lock_guard<std::mutex> hold(linesLock);
    if (lines.empty())
        return false;
    line = std::move(lines.front());
    lines.pop_front();
    return true;
}
