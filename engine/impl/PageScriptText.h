#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace OSGK {
namespace Impl {

// Runs a script in the page as the page would run a script of its own (its
// declarations stay defined, its statements run once) and answers its
// completion value as text: a plain object as JSON, anything else as the
// page's String() of it, undefined, an exception or a failure as "".
//
// The engine hands back only values it can copy out of the page: a page
// object such as document.location or an element comes back as nothing. So
// a script that is one expression statement is run as an expression inside a
// function that turns its value into text in the page, without eval (pages
// may forbid it); any other script runs as it stands.
std::string RunPageScript(WebKitWebView* view, const std::string& script, unsigned deadlineMs);

// The script that runs `script` as an expression in the page and answers its
// value as text; kPageScriptThrew when the expression threw. A script that is
// not an expression does not parse: the engine answers with an error and
// nothing has run.
std::string PageExpressionText(const std::string& script);

// Whether the script can be one expression statement as it stands: one that
// begins with a declaration or a block is not (the grammar's own rule), and
// would mean something else in parentheses.
bool MayBeExpressionStatement(const std::string& script);

constexpr const char* kPageScriptThrew = "\x01osgk: the page script threw\x01";

} // namespace Impl
} // namespace OSGK
