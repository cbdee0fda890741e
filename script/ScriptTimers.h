// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <v8.h>

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

// One pending script timer.
struct TimerQueueItem {
    // Absolute due time in microseconds on the monotonic clock.
    int64_t dueTime = 0;
    int32_t timerId = -1;
    // Repeat period in milliseconds (0 for a one-shot timer, and for an
    // interval of 0, which repeats at every pass).
    int64_t interval = 0;
    bool repeating = false;
    v8::Global<v8::Function> callback;
    // "this" of the call: the object through which the timer was set.
    v8::Global<v8::Object> receiver;
    // Set when a repeating timer is cancelled while a pass holds it.
    bool cancelled = false;
};

// The pending timers in creation order, and the id counter. Ids start at 1
// and are never reused. Any thread: a monitor guards the list and the
// counter, and is never held while script code runs.
class ScriptTimers {
public:
    using Item = std::shared_ptr<TimerQueueItem>;

    static int64_t Now();

    int NextId();
    void Add(Item item);
    // Removes the first pending timer with that id; false when there is none.
    bool Cancel(int32_t id);
    // One expiry pass: the due timers in creation order. One-shot timers leave
    // the list; repeating ones are re-armed from now.
    std::vector<Item> TakeDue(int64_t now);
    void Clear();

private:
    std::mutex monitor;
    int lastTimerId = 0;
    std::list<Item> timers;
};
