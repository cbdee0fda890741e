// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <v8.h>

// The V8 platform of the process: set up once, on first use, and kept until
// the process ends (V8 cannot be set up a second time). Each script host
// makes its own isolate from it; the tasks V8 posts for an isolate run from
// the main loop until it is disposed. Any thread may make or dispose an
// isolate; V8 guards its platform itself.
namespace v8engine {

v8::Isolate* NewIsolate();
void DisposeIsolate(v8::Isolate* isolate);

} // namespace v8engine
