// SPDX-License-Identifier: LGPL-2.1-or-later
#include "ScriptValues.h"

namespace script_values {

std::string Text(v8::Isolate* isolate, v8::Local<v8::Value> value)
{
    // The TryCatch swallows a throwing toString, which then gives the empty string.
    v8::TryCatch guard(isolate);
    v8::Local<v8::String> text;
    if (!value->ToString(isolate->GetCurrentContext()).ToLocal(&text))
        return std::string();
    v8::String::Utf8Value utf8(isolate, text);
    // Utf8Value is null when conversion fails. Passing its length keeps any text after an embedded
    // zero byte.
    return *utf8 ? std::string(*utf8, utf8.length()) : std::string();
}

bool Truthy(v8::Isolate* isolate, v8::Local<v8::Value> value)
{
    return value->BooleanValue(isolate);
}

int32_t Int32(v8::Isolate* isolate, v8::Local<v8::Value> value)
{
    v8::TryCatch guard(isolate);
    // Values follow JavaScript's ToInt32: "abc" becomes NaN and then 0, and 4294967295 becomes -1.
    // A throwing valueOf also gives 0.
    return value->Int32Value(isolate->GetCurrentContext()).FromMaybe(0);
}

uint32_t Uint32(v8::Isolate* isolate, v8::Local<v8::Value> value)
{
    v8::TryCatch guard(isolate);
    // ToUint32 wraps, so -1 becomes 4294967295.
    return value->Uint32Value(isolate->GetCurrentContext()).FromMaybe(0);
}

std::string ArgText(const Args& args, int i)
{
    // args[i] past the end gives undefined, so a missing argument reads as "undefined".
    return Text(args.GetIsolate(), args[i]);
}

bool ArgTruthy(const Args& args, int i)
{
    return Truthy(args.GetIsolate(), args[i]);
}

bool ArgFlagDefaultTrue(const Args& args)
{
    // Only a missing argument defaults to true. An explicit undefined is falsy and gives false.
    return args.Length() == 0 || ArgTruthy(args, 0);
}

int32_t ArgInt32(const Args& args, int i)
{
    return Int32(args.GetIsolate(), args[i]);
}

uint32_t ArgUint32(const Args& args, int i)
{
    return Uint32(args.GetIsolate(), args[i]);
}

v8::Local<v8::String> NewString(v8::Isolate* isolate, const std::string& text)
{
    // Like the player's C strings, a text ends at its first zero byte.
    return v8::String::NewFromUtf8(isolate, text.c_str()).FromMaybe(v8::String::Empty(isolate));
}

} // namespace script_values
