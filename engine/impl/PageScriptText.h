#pragma once

#include <string>

namespace OSGK {
namespace Impl {

// The engine hands back only values it can copy out of the page: a page
// object such as document.location or an element comes back as nothing.
// The script this returns runs `script` as an expression in the page and
// answers its value as text: a plain object as JSON, anything else as the
// page's String() of it, undefined as undefined; kPageScriptThrew when the
// expression threw. A script that is not an expression does not parse:
// the engine answers with an error and nothing has run.
std::string PageExpressionText(const std::string& script);

constexpr const char* kPageScriptThrew = "\x01osgk: the page script threw\x01";

} // namespace Impl
} // namespace OSGK
