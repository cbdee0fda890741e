// SPDX-License-Identifier: LGPL-2.1-or-later
// "setTimeout", "setInterval", the cancel functions and the expiry pass that
// the player runs every 100 ms.
#include "BrowserWrapper.h"

#include "ContextScope.h"
#include "ScriptValues.h"

int BrowserWrapper::GetTimerId()
{
    return timers.NextId();
}

void BrowserWrapper::AddTimer(const Args& args, bool repeating)
{
    v8::HandleScope handles(isolate);
    const uint32_t delay = script_values::ArgUint32(args, 1);
    // Only a function can be called back: anything else sets no timer.
    if (!args[0]->IsFunction()) {
        args.GetReturnValue().Set(0);
        return;
    }
    auto item = std::make_shared<TimerQueueItem>();
    item->timerId = GetTimerId();
    item->dueTime = ScriptTimers::Now() + static_cast<int64_t>(delay) * 1000;
    item->interval = repeating ? delay : 0;
    item->repeating = repeating;
    item->callback.Reset(isolate, args[0].As<v8::Function>());
    item->receiver.Reset(isolate, args.This());
    const int id = item->timerId;
    timers.Add(std::move(item));
    args.GetReturnValue().Set(id);
}

void BrowserWrapper::SetTimeout(const Args& args)
{
    Current(args.GetIsolate())->AddTimer(args, false);
}

void BrowserWrapper::SetInterval(const Args& args)
{
    Current(args.GetIsolate())->AddTimer(args, true);
}

void BrowserWrapper::CancelTimeout(const Args& args)
{
    v8::HandleScope handles(args.GetIsolate());
    Current(args.GetIsolate())->timers.Cancel(static_cast<int32_t>(script_values::ArgUint32(args, 0)));
}

void BrowserWrapper::CallTimer(v8::Local<v8::Context> current, const ScriptTimers::Item& item)
{
    v8::HandleScope handles(isolate);
    v8::Local<v8::Function> callback = item->callback.Get(isolate);
    const std::string name = "timer " + std::to_string(item->timerId);
    ScriptCall call(*this, name);
    v8::TryCatch guard(isolate);
    if (callback->Call(current, item->receiver.Get(isolate), 0, nullptr).IsEmpty())
        ReportException(name, guard);
}

// While a call waits for the page, the pass waits for it to return.
void BrowserWrapper::ExpireTimers()
{
    mainThread.Check();
    if (!isolate || timerPassQueued)
        return;
    if (turns.Waiting()) {
        timerPassQueued = true;
        turns.RunOrQueue([this] {
            timerPassQueued = false;
            RunDueTimers();
        });
        return;
    }
    RunDueTimers();
}

void BrowserWrapper::RunDueTimers()
{
    if (!isolate)
        return;
    const std::vector<ScriptTimers::Item> fired = timers.TakeDue(ScriptTimers::Now());
    if (fired.empty())
        return;
    ContextScope scope(isolate, context);
    for (const ScriptTimers::Item& item : fired) {
        // A repeating timer cancelled by an earlier callback of this pass
        // does not run again.
        if (!item->cancelled)
            CallTimer(scope.Context(), item);
    }
}
