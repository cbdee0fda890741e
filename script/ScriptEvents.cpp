// SPDX-License-Identifier: LGPL-2.1-or-later
// Events the player raises in the control script: handlers stored on the
// "kestu" object, called with "kestu" as "this".
#include "BrowserWrapper.h"

#include "ContextScope.h"
#include "ScriptValues.h"

#include <memory>
#include <vector>

using script_values::NewString;

// The caller must already have entered the context inside a handle scope, as ContextScope does,
// because the Locals made here live in the caller's scope.
void BrowserWrapper::RaiseEvent(const char* handler, int argc, v8::Local<v8::Value>* argv)
{
    mainThread.Check();
    if (!isolate)
        return;
    // While a script function waits for the page, running the handler would enter the script
    // inside that call. The event is queued instead and raised after the call returns.
    if (turns.Waiting()) {
        QueueEvent(handler, argc, argv);
        return;
    }
    v8::Local<v8::Context> current = context.Get(isolate);
    v8::Local<v8::Value> function;
    // A missing handler, or one that is not a function, is skipped silently.
    if (!KestuProperty(current, handler).ToLocal(&function) || !function->IsFunction())
        return;
    // Started just before the call, so the watchdog times only the handler; the watch ends when
    // RaiseEvent returns.
    ScriptCall call(*this, handler);
    v8::TryCatch guard(isolate);
    // An empty result means the call did not finish normally; ReportException prints what the
    // guard caught.
    if (function.As<v8::Function>()->Call(current, GetKestuObject(current), argc, argv).IsEmpty())
        ReportException(handler, guard);
}

bool BrowserWrapper::HasHandler(const char* handler)
{
    mainThread.Check();
    if (!isolate)
        return false;
    // Unlike RaiseEvent, it opens its own scope, so it can be called from outside any entered
    // context.
    ContextScope scope(isolate, context);
    v8::Local<v8::Value> function;
    return KestuProperty(scope.Context(), handler).ToLocal(&function) && function->IsFunction();
}

void BrowserWrapper::QueueEvent(const char* handler, int argc, v8::Local<v8::Value>* argv)
{
    // The caller's Locals die with its handle scope, so each argument is kept as a Global. The
    // vector is shared so the closure stays copyable, since Global is move-only.
    auto arguments = std::make_shared<std::vector<v8::Global<v8::Value>>>();
    for (int i = 0; i < argc; ++i)
        arguments->emplace_back(isolate, argv[i]);
    // Copied because the caller's pointer need not outlive the queued turn.
    const std::string name = handler;
    turns.RunOrQueue([this, name, arguments] {
        ContextScope scope(isolate, context);
        std::vector<v8::Local<v8::Value>> values;
        for (const v8::Global<v8::Value>& argument : *arguments)
            values.push_back(argument.Get(isolate));
        // Going through RaiseEvent again rechecks Waiting, so if another call is waiting by then,
        // the event queues once more.
        RaiseEvent(name.c_str(), static_cast<int>(values.size()), values.data());
    });
}

void BrowserWrapper::RaiseIntEvent(const char* handler, int value)
{
    // No isolate check here: JSVolume and JSActivateExt make it before calling.
    ContextScope scope(isolate, context);
    v8::Local<v8::Value> argument = v8::Integer::New(isolate, value);
    RaiseEvent(handler, 1, &argument);
}

void BrowserWrapper::RaiseWindowEvent(const char* handler, KestuWindow* window)
{
    if (!isolate)
        return;
    ContextScope scope(isolate, context);
    v8::Local<v8::Value> widget = WrapKestuWindow(window);
    // When the window cannot be wrapped, no event is raised.
    if (widget.IsEmpty())
        return;
    RaiseEvent(handler, 1, &widget);
}

void BrowserWrapper::RaisePlainEvent(const char* handler)
{
    if (!isolate)
        return;
    ContextScope scope(isolate, context);
    RaiseEvent(handler);
}

void BrowserWrapper::JSInitialize() { RaisePlainEvent("onInit"); }
void BrowserWrapper::JSClose() { RaisePlainEvent("onClose"); }
void BrowserWrapper::JSDocumentLoading() { RaisePlainEvent("onDocumentLoading"); }
void BrowserWrapper::JSDocumentLoaded() { RaisePlainEvent("onDocumentLoaded"); }
void BrowserWrapper::JSPlay() { RaisePlainEvent("onPlay"); }
void BrowserWrapper::JSPause() { RaisePlainEvent("onPause"); }
void BrowserWrapper::JSLeft() { RaisePlainEvent("onLeft"); }
void BrowserWrapper::JSRight() { RaisePlainEvent("onRight"); }
void BrowserWrapper::JSUp() { RaisePlainEvent("onUp"); }
void BrowserWrapper::JSDown() { RaisePlainEvent("onDown"); }
void BrowserWrapper::JSEnter() { RaisePlainEvent("onEnter"); }
void BrowserWrapper::JSBack() { RaisePlainEvent("onBack"); }
// Stepping back raises the same onBack handler as JSBack.
void BrowserWrapper::JSStep(bool back) { RaisePlainEvent(back ? "onBack" : "onSkip"); }
void BrowserWrapper::JSBigStep(bool back) { RaisePlainEvent(back ? "onBigBack" : "onBigSkip"); }

void BrowserWrapper::JSNotifyURL(const char* url)
{
    if (!isolate)
        return;
    ContextScope scope(isolate, context);
    // A null url reaches the handler as an empty string.
    v8::Local<v8::Value> argument = NewString(isolate, url ? url : "");
    RaiseEvent("onNotifyUrl", 1, &argument);
}

void BrowserWrapper::JSPreCreateWindow(KestuWindow* window)
{
    RaiseWindowEvent("onPreCreateWindow", window);
}

void BrowserWrapper::JSNewWindow(KestuWindow* window)
{
    RaiseWindowEvent("onNewWindow", window);
}

void BrowserWrapper::JSSetFullScreen(KestuWindow* window)
{
    RaiseWindowEvent("onSetFullScreen", window);
}

void BrowserWrapper::JSVolume(int volume)
{
    if (!isolate)
        return;
    ContextScope scope(isolate, context);
    v8::Local<v8::Object> kestu = GetKestuObject(scope.Context());
    if (!kestu.IsEmpty()) {
        v8::TryCatch guard(isolate);
        // Set before the handler runs, so onSetVolume already sees the new kestu.currentVolume. A
        // throwing setter is caught by guard and ignored, and the event is still raised.
        kestu->Set(scope.Context(), NewString(isolate, "currentVolume"), v8::Integer::New(isolate, volume)).IsNothing();
    }
    RaiseIntEvent("onSetVolume", volume);
}

void BrowserWrapper::JSActivateExt(int id)
{
    if (!isolate)
        return;
    RaiseIntEvent("onActivateExt", id);
}

void BrowserWrapper::JSActivateKeyboardCallback(const std::string& name, const std::string& text, bool confirmed)
{
    if (!isolate)
        return;
    if (turns.Waiting()) {
        // The whole call is queued, not just the function call, so the global name is looked up
        // only when it finally runs.
        turns.RunOrQueue([this, name, text, confirmed] { JSActivateKeyboardCallback(name, text, confirmed); });
        return;
    }
    ContextScope scope(isolate, context);
    v8::Local<v8::Context> current = scope.Context();
    // Opened before the lookup, so a getter that throws ends the call silently; only a throw from
    // the function itself is reported.
    v8::TryCatch guard(isolate);
    v8::Local<v8::Value> function;
    // The callback is a global function named by name, not a kestu handler. It gets the text and
    // the confirmation flag, with kestu as this when kestu is an object and undefined otherwise.
    if (!current->Global()->Get(current, NewString(isolate, name)).ToLocal(&function) ||
        !function->IsFunction())
        return;
    v8::Local<v8::Value> arguments[] = {NewString(isolate, text), v8::Boolean::New(isolate, confirmed)};
    v8::Local<v8::Value> receiver = GetKestuObject(current);
    if (receiver.IsEmpty())
        receiver = v8::Undefined(isolate);
    ScriptCall call(*this, name);
    if (function.As<v8::Function>()->Call(current, receiver, 2, arguments).IsEmpty())
        ReportException(name, guard);
}

std::string BrowserWrapper::RewriteSrc(const std::string& src)
{
    // Its answer is needed now: while a call waits it is not asked.
    if (!isolate || turns.Waiting())
        return src;
    ContextScope scope(isolate, context);
    v8::Local<v8::Context> current = scope.Context();
    v8::Local<v8::Value> function;
    // Without a rewriteSrc function on kestu, the address is used as given.
    if (!KestuProperty(current, "rewriteSrc").ToLocal(&function) || !function->IsFunction())
        return src;
    v8::TryCatch guard(isolate);
    v8::Local<v8::Value> argument = NewString(isolate, src);
    v8::Local<v8::Value> result;
    ScriptCall call(*this, "rewriteSrc");
    if (!function.As<v8::Function>()->Call(current, GetKestuObject(current), 1, &argument).ToLocal(&result)) {
        ReportException("rewriteSrc", guard);
        return src;
    }
    const std::string rewritten = script_values::Text(isolate, result);
    // An empty converted answer keeps the original src, as does a throw.
    return rewritten.empty() ? src : rewritten;
}
