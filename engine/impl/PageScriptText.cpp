#include "PageScriptText.h"

#include "ScriptRunner.h"

namespace OSGK {
namespace Impl {

namespace {

// The script stands on lines of its own, so that a line comment at its end
// does not swallow the closing parenthesis.
const char* const kBefore = "(function () {\n"
                            "  try {\n"
                            "    var value = (\n";

const char* const kAfter = R"JS(
    );
    if (value !== null && typeof value === "object") {
      var prototype = Object.getPrototypeOf(value);
      if (prototype === Object.prototype || prototype === null) {
        var json;
        try {
          json = JSON.stringify(value);
        } catch (error) {
        }
        if (typeof json === "string")
          return json;
      }
    }
    return value === undefined ? undefined : String(value);
  } catch (error) {
    return )JS";

} // namespace

std::string PageExpressionText(const std::string& script)
{
    return kBefore + script + kAfter + JsStringLiteral(kPageScriptThrew) + ";\n  }\n})()";
}

} // namespace Impl
} // namespace OSGK
