#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace OSGK {
namespace Impl {

struct ScriptOutcome {
    bool completed = false; // false: an exception, a failure or the deadline
    std::string text;       // the result as text; "" for undefined
};

// Runs a script in the page and waits for its result, iterating the main
// context meanwhile. `world` null is the page's own world. A page that does
// not answer within `deadlineMs` has its web process ended.
ScriptOutcome RunScript(WebKitWebView* view, const std::string& script, const char* world, unsigned deadlineMs);

// The script text of a JavaScript string literal holding `text` (UTF-8).
std::string JsStringLiteral(const std::string& text);

} // namespace Impl
} // namespace OSGK
