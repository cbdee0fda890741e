// SPDX-License-Identifier: LGPL-2.1-or-later
#include "BrowserWrapper.h"

#include "ContextScope.h"
#include "ScriptValues.h"
#include "V8Engine.h"

#include <cstdio>

using script_values::NewString;

namespace {

// The embedder-data slot where Init stores the wrapper and Current reads it back.
constexpr uint32_t kHostSlot = 0;

} // namespace

BrowserWrapper::BrowserWrapper() = default;

BrowserWrapper::~BrowserWrapper()
{
    // The engine is torn down through DeInit, so the destructor is bound to the main thread like
    // DeInit.
    DeInit();
}

bool BrowserWrapper::Init(const char* source)
{
    mainThread.Check();
    // A second Init keeps the isolate and context it has and does not run source again.
    if (isolate)
        return true;
    isolate = v8engine::NewIsolate();
    // Stored before any script runs, so callbacks reaching Current find this wrapper.
    isolate->SetData(kHostSlot, this);
    // Made right after the isolate and before any script, since ScriptCall and PageWait take its
    // pointer.
    watchdog.reset(new ScriptWatchdog(isolate));
    {
        // The template and context need an entered isolate and a handle scope; the context
        // outlives them through the persistent handle in context.
        v8::Isolate::Scope isolateScope(isolate);
        v8::HandleScope handles(isolate);
        v8::Local<v8::ObjectTemplate> global = v8::ObjectTemplate::New(isolate);
        BuildTemplates(global);
        context.Reset(isolate, v8::Context::New(isolate, nullptr, global));
    }
    // Without a source the context is built but no actions are set up.
    if (source)
        InitActions(source);
    return true;
}

void BrowserWrapper::DeInit()
{
    mainThread.Check();
    if (!isolate)
        return;
    // Pending timers and queued events never run; their handles go before
    // the isolate does.
    timers.Clear();
    // The queued events go with the timers, before the isolate they hold handles into.
    turns.Clear();
    // Cleared so that a later Init can queue a timer pass again.
    timerPassQueued = false;
    widgetTemplate.Reset();
    context.Reset();
    // The watchdog watches this isolate, so it goes before the isolate is disposed.
    watchdog.reset();
    v8engine::DisposeIsolate(isolate);
    // Null again so Init can build a new engine and the property readers fall back to their
    // defaults.
    isolate = nullptr;
}

void BrowserWrapper::SetPlayer(IScriptPlayer* newPlayer)
{
    mainThread.Check();
    player = newPlayer;
}

IScriptPlayer* BrowserWrapper::GetPlayer() const
{
    return player;
}

// Ties a script call to a turn on host.turns and to the watchdog under the description what, for
// as long as the object lives.
BrowserWrapper::ScriptCall::ScriptCall(BrowserWrapper& host, const std::string& what)
    : call(host.turns), watch(host.watchdog.get(), what)
{
}

// Waits on the same turns and holds the watchdog paused while the page handles a call.
BrowserWrapper::PageWait::PageWait(BrowserWrapper& host) : wait(host.turns), pause(host.watchdog.get())
{
}

void BrowserWrapper::ReportException(const std::string& what, const v8::TryCatch& guard)
{
    // A call the watchdog stopped has been reported by it.
    if (!guard.HasCaught() || guard.HasTerminated())
        return;
    std::string place;
    v8::Local<v8::Message> message = guard.Message();
    if (!message.IsEmpty()) {
        place = " at " + script_values::Text(isolate, message->GetScriptResourceName());
        // A missing line number reads as 0 and is left out, giving " at name" rather than " at
        // name:12".
        const int line = message->GetLineNumber(GetContext()).FromMaybe(0);
        if (line > 0)
            place += ":" + std::to_string(line);
    }
    std::fprintf(stderr, "control script: %s threw %s%s\n", what.c_str(),
                 script_values::Text(isolate, guard.Exception()).c_str(), place.c_str());
}

BrowserWrapper* BrowserWrapper::Current(v8::Isolate* isolate)
{
    // Reads back the pointer Init stored under kHostSlot.
    return static_cast<BrowserWrapper*>(isolate->GetData(kHostSlot));
}

v8::Local<v8::Context> BrowserWrapper::GetContext() const
{
    return context.Get(isolate);
}

const char* BrowserWrapper::GetPlatform()
{
    return "Linux";
}

namespace {

v8::Local<v8::Object> GlobalObjectNamed(v8::Local<v8::Context> context, const char* name)
{
    v8::Isolate* isolate = context->GetIsolate();
    // The escapable scope lets the one object handle outlive the helper while its other handles
    // are freed.
    v8::EscapableHandleScope handles(isolate);
    v8::Context::Scope contextScope(context);
    // A getter on the global that throws is caught here, so the object reads as absent.
    v8::TryCatch guard(isolate);
    v8::Local<v8::Value> value;
    // A missing name, or a value that is not an object such as a number or undefined, gives an
    // empty handle.
    if (!context->Global()->Get(context, NewString(isolate, name)).ToLocal(&value) || !value->IsObject())
        return v8::Local<v8::Object>();
    return handles.Escape(value.As<v8::Object>());
}

} // namespace

v8::Local<v8::Object> BrowserWrapper::GetKestuObject(v8::Local<v8::Context> context)
{
    return GlobalObjectNamed(context, "kestu");
}

v8::Local<v8::Object> BrowserWrapper::GetBrowserObject(v8::Local<v8::Context> context)
{
    return GlobalObjectNamed(context, "browser");
}

v8::MaybeLocal<v8::Value> BrowserWrapper::KestuProperty(v8::Local<v8::Context> context, const char* name)
{
    v8::EscapableHandleScope handles(isolate);
    v8::TryCatch guard(isolate);
    v8::Local<v8::Object> kestu = GetKestuObject(context);
    if (kestu.IsEmpty())
        return v8::MaybeLocal<v8::Value>();
    v8::Local<v8::String> key = NewString(isolate, name);
    v8::Local<v8::Value> value;
    // Has is checked first, so a property that exists but holds undefined still yields a value,
    // while an absent one yields none.
    if (!kestu->Has(context, key).FromMaybe(false) || !kestu->Get(context, key).ToLocal(&value))
        return v8::MaybeLocal<v8::Value>();
    return handles.Escape(value);
}

template <typename T, typename Convert>
T BrowserWrapper::ReadKestuProp(const char* name, T defaultValue, Convert convert)
{
    // Before Init or after DeInit the default comes back without touching the engine.
    if (!isolate)
        return defaultValue;
    // Enters the isolate and context for the read.
    ContextScope scope(isolate, context);
    v8::Local<v8::Value> value;
    if (!KestuProperty(scope.Context(), name).ToLocal(&value))
        return defaultValue;
    // With kestu.fps set to 60, GetIntKestuProp("fps", 30) gives 60; without kestu or without the
    // property it gives 30.
    return convert(isolate, value);
}

std::string BrowserWrapper::GetStringKestuProp(const char* name, const std::string& defaultValue)
{
    return ReadKestuProp(name, defaultValue, script_values::Text);
}

bool BrowserWrapper::HasKestuProp(const char* name)
{
    if (!isolate)
        return false;
    ContextScope scope(isolate, context);
    // True whenever the property exists, even when it holds undefined or null.
    return !KestuProperty(scope.Context(), name).IsEmpty();
}

int BrowserWrapper::GetIntKestuProp(const char* name, int defaultValue)
{
    return ReadKestuProp(name, defaultValue, script_values::Int32);
}

bool BrowserWrapper::GetBoolKestuProp(const char* name, bool defaultValue)
{
    return ReadKestuProp(name, defaultValue, script_values::Truthy);
}
