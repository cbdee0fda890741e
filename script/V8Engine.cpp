// SPDX-License-Identifier: LGPL-2.1-or-later
#include "V8Engine.h"

#include <glib.h>
#include <libplatform/libplatform.h>

#include <cstdio>
#include <map>
#include <memory>
#include <mutex>

namespace v8engine {
namespace {

struct Platform {
    std::unique_ptr<v8::Platform> platform;
    std::unique_ptr<v8::ArrayBuffer::Allocator> allocator;
};

// Never destroyed: isolates may still be disposed by static destructors at
// exit.
Platform& SharedPlatform()
{
    static Platform& shared = *new Platform;
    static std::once_flag once;
    std::call_once(once, [] {
        v8::V8::InitializeICU();
        shared.platform = v8::platform::NewDefaultPlatform();
        v8::V8::InitializePlatform(shared.platform.get());
        v8::V8::Initialize();
        shared.allocator.reset(v8::ArrayBuffer::Allocator::NewDefaultAllocator());
    });
    return shared;
}

// V8 posts work of its own to an isolate's foreground queue (collection
// steps, the memory reducer that gives unused heap back, finalization
// callbacks); it runs only when the embedder pumps the queue. Each isolate's
// queue is pumped from the main loop, on the thread that runs its scripts.
constexpr guint kPumpEveryMs = 100;
// A control script that asks the page a few times a second fills the old
// generation slowly, and V8 collects it only at its limit: a full
// collection once a minute keeps the heap at what the script holds.
constexpr int kPumpsBetweenCollections = 600;

struct Pump {
    guint source = 0;
    int pumpsSinceCollection = 0;
};

// Main thread only: the pump of each live isolate.
std::map<v8::Isolate*, Pump>& Pumps()
{
    static std::map<v8::Isolate*, Pump> pumps;
    return pumps;
}

gboolean RunForegroundTasks(gpointer data)
{
    auto* isolate = static_cast<v8::Isolate*>(data);
    v8::Isolate::Scope entered(isolate);
    v8::HandleScope handles(isolate);
    while (v8::platform::PumpMessageLoop(SharedPlatform().platform.get(), isolate)) {
    }
    Pump& pump = Pumps()[isolate];
    if (++pump.pumpsSinceCollection >= kPumpsBetweenCollections) {
        pump.pumpsSinceCollection = 0;
        isolate->LowMemoryNotification();
    }
    return G_SOURCE_CONTINUE;
}

// A control script holds a few objects; left alone, V8 would let its heap
// grow to a large share of the machine's memory before collecting for good.
constexpr size_t kMiB = 1024 * 1024;
constexpr size_t kOldGenerationLimit = 64 * kMiB;
constexpr size_t kYoungGenerationLimit = 4 * kMiB;
// Room given past the limit for the stopped script to unwind.
constexpr size_t kUnwindingRoom = 16 * kMiB;

// V8 is about to give up on the heap, which would end the player: the
// running script is stopped instead (its call returns as one the watchdog
// stopped does), and the heap gets room to unwind, up to twice its limit; a
// script that still holds all of it then ends the player.
size_t StopScriptNearHeapLimit(void* data, size_t currentLimit, size_t initialLimit)
{
    auto* isolate = static_cast<v8::Isolate*>(data);
    std::fprintf(stderr, "the control script filled its %zu MiB heap and was stopped\n", initialLimit / kMiB);
    isolate->TerminateExecution();
    return currentLimit < 2 * initialLimit ? currentLimit + kUnwindingRoom : currentLimit;
}

} // namespace

v8::Isolate* NewIsolate()
{
    v8::Isolate::CreateParams params;
    params.array_buffer_allocator = SharedPlatform().allocator.get();
    params.constraints.set_max_old_generation_size_in_bytes(kOldGenerationLimit);
    params.constraints.set_max_young_generation_size_in_bytes(kYoungGenerationLimit);
    v8::Isolate* isolate = v8::Isolate::New(params);
    isolate->AddNearHeapLimitCallback(StopScriptNearHeapLimit, isolate);
    // Promise reactions run when the outermost script call returns.
    isolate->SetMicrotasksPolicy(v8::MicrotasksPolicy::kAuto);
    Pumps()[isolate].source = g_timeout_add(kPumpEveryMs, RunForegroundTasks, isolate);
    return isolate;
}

void DisposeIsolate(v8::Isolate* isolate)
{
    if (!isolate)
        return;
    const auto pump = Pumps().find(isolate);
    if (pump != Pumps().end()) {
        g_source_remove(pump->second.source);
        Pumps().erase(pump);
    }
    isolate->Dispose();
}

} // namespace v8engine
