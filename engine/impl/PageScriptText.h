#pragma once

#include <string>

namespace OSGK {
namespace Impl {

// The engine hands back only values it can copy out of the page: a page
// object such as document.location or an element comes back as nothing.
// The script this returns runs `script` as a script of the page's own (in
// its global scope, so its declarations stay) and answers its value as
// text: a plain object as JSON, anything else as the page's String() of it,
// undefined as undefined. A page whose policy forbids running text as
// script answers kPageRefusesEval instead, having run nothing.
std::string PageScriptText(const std::string& script);

constexpr const char* kPageRefusesEval = "\x01osgk: the page refuses eval\x01";

} // namespace Impl
} // namespace OSGK
