// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <v8.h>

#include <cstdint>
#include <string>

// Conversions between script values and C++ with JavaScript semantics. None
// of them lets an exception escape: a value whose conversion throws (an
// object with a throwing toString, say) converts as the neutral value. The
// isolate's thread.
namespace script_values {

using Args = v8::FunctionCallbackInfo<v8::Value>;

// String conversion as UTF-8 ("undefined" for undefined); "" when it throws.
std::string Text(v8::Isolate* isolate, v8::Local<v8::Value> value);
bool Truthy(v8::Isolate* isolate, v8::Local<v8::Value> value);
int32_t Int32(v8::Isolate* isolate, v8::Local<v8::Value> value);
uint32_t Uint32(v8::Isolate* isolate, v8::Local<v8::Value> value);

// Argument i; a missing argument converts as undefined.
std::string ArgText(const Args& args, int i);
bool ArgTruthy(const Args& args, int i);
// True when no argument at all was given, else the first one's truthiness.
bool ArgFlagDefaultTrue(const Args& args);
int32_t ArgInt32(const Args& args, int i);
uint32_t ArgUint32(const Args& args, int i);

v8::Local<v8::String> NewString(v8::Isolate* isolate, const std::string& text);

} // namespace script_values
