// SPDX-License-Identifier: LGPL-2.1-or-later
#include "ScriptRunner.h"

#include "MainContextWait.h"

#include <cstdio>
#include <memory>

namespace OSGK {
namespace Impl {

namespace {

// Shared by the waiting caller and the engine's callback, which may come
// after the caller gave up.
struct PendingScript {
    bool done = false;
    ScriptOutcome outcome;
};

// The engine's copy of the value: a plain object as JSON, as the page's
// own conversion answers it.
std::string ValueText(JSCValue* value)
{
    // Undefined gives "", as ScriptOutcome's text promises.
    if (jsc_value_is_undefined(value))
        return {};
    gchar* text = nullptr;
    // Only plain objects become JSON: arrays, functions and Date instances use string conversion,
    // so [1,2] gives "1,2"; if JSON conversion gives nothing, string conversion is used too.
    if (jsc_value_is_object(value) && !jsc_value_is_array(value) && !jsc_value_is_function(value) &&
        !jsc_value_object_is_instance_of(value, "Date"))
        text = jsc_value_to_json(value, 0);
    if (!text)
        text = jsc_value_to_string(value);
    std::string result = text ? text : "";
    g_free(text);
    return result;
}

void ScriptFinished(GObject* source, GAsyncResult* result, gpointer data)
{
    // This heap copy of the shared pointer keeps PendingScript alive after RunScript has returned;
    // deleting it drops the callback's share.
    auto* pending = static_cast<std::shared_ptr<PendingScript>*>(data);
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
    // An exception thrown by the script arrives as an error too, so completed stays false.
    if (value) {
        (*pending)->outcome.completed = true;
        (*pending)->outcome.text = ValueText(value);
        g_object_unref(value);
    } else {
        (*pending)->outcome.failed = true;
        g_error_free(error);
    }
    (*pending)->done = true;
    delete pending;
}

} // namespace

ScriptOutcome RunScript(WebKitWebView* view, const std::string& script, const char* world, unsigned deadlineMs,
                        OnDeadline onDeadline)
{
    // The caller and the callback each hold a share, so whichever finishes last frees
    // PendingScript.
    auto pending = std::make_shared<PendingScript>();
    GCancellable* cancellable = g_cancellable_new();
    webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()), world, nullptr,
                                        cancellable, ScriptFinished, new std::shared_ptr<PendingScript>(pending));
    // IterateUntil runs the main context so the callback can arrive; false means the deadline
    // passed first.
    if (!IterateUntil([&] { return pending->done; }, deadlineMs)) {
        g_cancellable_cancel(cancellable);
        if (onDeadline == OnDeadline::EndPage) {
            std::fprintf(stderr, "OSGK: page script did not answer within %u ms; ending the page's process\n",
                         deadlineMs);
            webkit_web_view_terminate_web_process(view);
        }
    }
    g_object_unref(cancellable);
    // An answer arriving after the deadline is not returned: the caller gets an outcome with
    // completed and failed both false.
    return pending->done ? pending->outcome : ScriptOutcome{};
}

std::string JsStringLiteral(const std::string& text)
{
    std::string literal = "\"";
    glong units = 0;
    gunichar2* utf16 = g_utf8_to_utf16(text.c_str(), static_cast<glong>(text.size()), nullptr, &units, nullptr);
    for (glong i = 0; utf16 && i < units; ++i) {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\u%04x", utf16[i]);
        literal += escaped;
    }
    g_free(utf16);
    return literal + "\"";
}

} // namespace Impl
} // namespace OSGK
