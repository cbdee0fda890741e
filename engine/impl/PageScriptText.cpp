#include "PageScriptText.h"

#include "ScriptRunner.h"

namespace OSGK {
namespace Impl {

namespace {

const char* const kBefore = R"JS((function (code, refused) {
  var run = eval;
  try {
    run("0");
  } catch (error) {
    return refused;
  }
  var value = run(code);
  if (value !== null && typeof value === "object") {
    var prototype = Object.getPrototypeOf(value);
    if (prototype === Object.prototype || prototype === null) {
      try {
        var json = JSON.stringify(value);
        if (typeof json === "string")
          return json;
      } catch (error) {
      }
    }
  }
  return value === undefined ? undefined : String(value);
})()JS";

} // namespace

std::string PageScriptText(const std::string& script)
{
    return kBefore + JsStringLiteral(script) + "," + JsStringLiteral(kPageRefusesEval) + ")";
}

} // namespace Impl
} // namespace OSGK
