#include "V8Engine.h"

#include <libplatform/libplatform.h>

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

} // namespace

v8::Isolate* NewIsolate()
{
    v8::Isolate::CreateParams params;
    params.array_buffer_allocator = SharedPlatform().allocator.get();
    v8::Isolate* isolate = v8::Isolate::New(params);
    // Promise reactions run when the outermost script call returns.
    isolate->SetMicrotasksPolicy(v8::MicrotasksPolicy::kAuto);
    return isolate;
}

void DisposeIsolate(v8::Isolate* isolate)
{
    if (isolate)
        isolate->Dispose();
}

} // namespace v8engine
