// SPDX-License-Identifier: LGPL-2.1-or-later
#include "HostEventLog.h"

#include <algorithm>

// Appends under the lock and wakes every waiter, and each waiter rechecks its own condition.
void HostEventLog::Record(const std::string& line)
{
    std::lock_guard<std::mutex> hold(lock);
    entries.push_back({line, Clock::now()});
    changed.notify_all();
}

void HostEventLog::CountFrame()
{
    std::lock_guard<std::mutex> hold(lock);
    ++frames;
    changed.notify_all();
}

// Without a pump this is a plain condition-variable wait on heard. With one, it alternates a short
// wait with a pump call until heard holds or the deadline passes.
bool HostEventLog::Await(const std::function<bool()>& heard, Clock::duration deadline, const Pump& pump)
{
    const Clock::time_point end = Clock::now() + deadline;
    std::unique_lock<std::mutex> hold(lock);
    if (!pump)
        return changed.wait_until(hold, end, heard);
    while (!heard()) {
        if (Clock::now() >= end)
            return false;
        // A pump that has nothing to wait for does not make this spin.
        changed.wait_for(hold, std::chrono::milliseconds(1));
        // The lock is released around pump because FlashUpdate may deliver callbacks on this
        // thread, and Record would then block on a lock this thread holds.
        hold.unlock();
        pump();
        hold.lock();
    }
    return true;
}

bool HostEventLog::WaitFor(const std::string& line, Clock::duration deadline, const Pump& pump)
{
    return Await([&] { return std::any_of(entries.begin(), entries.end(),
                                          [&](const Entry& entry) { return entry.line == line; }); },
                 deadline, pump);
}

std::optional<HostEventLog::Entry> HostEventLog::WaitForNext(const std::string& line, Clock::duration deadline,
                                                             const Pump& pump)
{
    std::optional<Entry> found;
    Await(
        [&] {
            // taken moves past every entry looked at, the match included. A later call therefore
            // starts after it, and lines passed over are never offered again; after a timeout the
            // scanned lines stay taken.
            for (; taken < entries.size() && !found; ++taken) {
                if (entries[taken].line == line)
                    found = entries[taken];
            }
            return found.has_value();
        },
        deadline, pump);
    return found;
}

bool HostEventLog::WaitForCount(size_t count, Clock::duration deadline)
{
    return Await([&] { return entries.size() >= count; }, deadline, {});
}

bool HostEventLog::WaitForFrames(int count, Clock::duration deadline, const Pump& pump)
{
    // frames only grows, so a count already reached returns at once.
    return Await([&] { return frames >= count; }, deadline, pump);
}

std::vector<std::string> HostEventLog::Lines() const
{
    std::lock_guard<std::mutex> hold(lock);
    std::vector<std::string> lines;
    for (const Entry& entry : entries)
        lines.push_back(entry.line);
    return lines;
}

int HostEventLog::Count(const std::string& line) const
{
    std::lock_guard<std::mutex> hold(lock);
    return static_cast<int>(
        std::count_if(entries.begin(), entries.end(), [&](const Entry& entry) { return entry.line == line; }));
}

int HostEventLog::Frames() const
{
    std::lock_guard<std::mutex> hold(lock);
    return frames;
}
