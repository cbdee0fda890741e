// SPDX-License-Identifier: LGPL-2.1-or-later
#include "ScriptTimers.h"

#include <chrono>

int64_t ScriptTimers::Now()
{
    using namespace std::chrono;
    // The unit of dueTime is microseconds on the steady clock, which never goes back.
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

int ScriptTimers::NextId()
{
    std::lock_guard<std::mutex> lock(monitor);
    // Pre-increment makes the first id 1.
    return ++lastTimerId;
}

void ScriptTimers::Add(Item item)
{
    std::lock_guard<std::mutex> lock(monitor);
    timers.push_back(std::move(item));
}

bool ScriptTimers::Cancel(int32_t id)
{
    std::lock_guard<std::mutex> lock(monitor);
    for (auto it = timers.begin(); it != timers.end(); ++it) {
        // Only a timer still in the list is found. A one-shot timer already taken by a pass is
        // not, and Cancel then returns false.
        if ((*it)->timerId == id) {
            (*it)->cancelled = true;
            timers.erase(it);
            return true;
        }
    }
    return false;
}

std::vector<ScriptTimers::Item> ScriptTimers::TakeDue(int64_t now)
{
    std::lock_guard<std::mutex> lock(monitor);
    std::vector<Item> fired;
    for (auto it = timers.begin(); it != timers.end();) {
        Item& item = *it;
        if (item->dueTime > now) {
            ++it;
            continue;
        }
        fired.push_back(item);
        if (!item->repeating) {
            it = timers.erase(it);
        } else {
            // The re-arm converts milliseconds to microseconds and counts from now, not from the
            // old due time. With interval 250 and now 1,000,000, the next due time is 1,250,000,
            // so a late pass fires the timer once rather than catching up. An interval of 0 makes
            // it due at every pass.
            item->dueTime = now + item->interval * 1000;
            ++it;
        }
    }
    return fired;
}

void ScriptTimers::Clear()
{
    std::lock_guard<std::mutex> lock(monitor);
    timers.clear();
}
