#include "V8Engine.h"

#include <glib.h>
#include <libplatform/libplatform.h>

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

// Main thread only: the pump source of each live isolate.
std::map<v8::Isolate*, guint>& PumpSources()
{
    static std::map<v8::Isolate*, guint> sources;
    return sources;
}

gboolean RunForegroundTasks(gpointer data)
{
    auto* isolate = static_cast<v8::Isolate*>(data);
    v8::Isolate::Scope entered(isolate);
    v8::HandleScope handles(isolate);
    while (v8::platform::PumpMessageLoop(SharedPlatform().platform.get(), isolate)) {
    }
    return G_SOURCE_CONTINUE;
}

} // namespace

v8::Isolate* NewIsolate()
{
    v8::Isolate::CreateParams params;
    params.array_buffer_allocator = SharedPlatform().allocator.get();
    v8::Isolate* isolate = v8::Isolate::New(params);
    // Promise reactions run when the outermost script call returns.
    isolate->SetMicrotasksPolicy(v8::MicrotasksPolicy::kAuto);
    PumpSources()[isolate] = g_timeout_add(kPumpEveryMs, RunForegroundTasks, isolate);
    return isolate;
}

void DisposeIsolate(v8::Isolate* isolate)
{
    if (!isolate)
        return;
    const auto pump = PumpSources().find(isolate);
    if (pump != PumpSources().end()) {
        g_source_remove(pump->second);
        PumpSources().erase(pump);
    }
    isolate->Dispose();
}

} // namespace v8engine
