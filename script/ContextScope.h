// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <v8.h>

// Enters an isolate and one of its contexts, with a handle scope for the
// temporaries of the caller. The isolate's thread (the script host's).
class ContextScope {
public:
    ContextScope(v8::Isolate* isolate, const v8::Global<v8::Context>& context)
        : isolateScope(isolate), handles(isolate), local(context.Get(isolate)), contextScope(local)
    {
    }

    v8::Local<v8::Context> Context() const { return local; }

private:
    v8::Isolate::Scope isolateScope;
    v8::HandleScope handles;
    v8::Local<v8::Context> local;
    v8::Context::Scope contextScope;
};
