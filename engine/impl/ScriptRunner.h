// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace OSGK {
namespace Impl {

struct ScriptOutcome {
    bool completed = false; // false: an exception, a failure or the deadline
    std::string text;       // the result as text; "" for undefined
    bool failed = false;    // the engine answered with an error
};

enum class OnDeadline {
    EndPage, // the page is stuck: end its web process
    GiveUp,  // stop waiting; the page goes on
};

// Runs a script in the page and waits for its result, iterating the main
// context meanwhile. `world` null is the page's own world.
ScriptOutcome RunScript(WebKitWebView* view, const std::string& script, const char* world, unsigned deadlineMs,
                        OnDeadline onDeadline = OnDeadline::EndPage);

// The script text of a JavaScript string literal holding `text` (UTF-8).
std::string JsStringLiteral(const std::string& text);

} // namespace Impl
} // namespace OSGK
