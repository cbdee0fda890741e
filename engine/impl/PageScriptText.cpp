#include "PageScriptText.h"

#include "ScriptRunner.h"

#include <cctype>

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

// Where the first token of the script starts, past white space and comments.
size_t FirstToken(const std::string& script)
{
    size_t at = 0;
    while (at < script.size()) {
        if (std::isspace(static_cast<unsigned char>(script[at]))) {
            ++at;
        } else if (script.compare(at, 2, "//") == 0) {
            at = script.find('\n', at);
        } else if (script.compare(at, 2, "/*") == 0) {
            at = script.find("*/", at + 2);
            at = at == std::string::npos ? at : at + 2;
        } else {
            break;
        }
        if (at == std::string::npos)
            return script.size();
    }
    return at;
}

bool StartsWithWord(const std::string& script, size_t at, const char* word)
{
    const size_t length = std::char_traits<char>::length(word);
    if (script.compare(at, length, word) != 0)
        return false;
    const size_t after = at + length;
    return after >= script.size() ||
           !(std::isalnum(static_cast<unsigned char>(script[after])) || script[after] == '_' || script[after] == '$');
}

// The script without white space and one semicolon at its end: the value of
// "document.location;" is that of its expression.
std::string WithoutClosingSemicolon(const std::string& script)
{
    size_t end = script.size();
    while (end > 0 && std::isspace(static_cast<unsigned char>(script[end - 1])))
        --end;
    if (end > 0 && script[end - 1] == ';')
        --end;
    return script.substr(0, end);
}

} // namespace

bool MayBeExpressionStatement(const std::string& script)
{
    const size_t at = FirstToken(script);
    if (at < script.size() && script[at] == '{')
        return false;
    for (const char* word : {"function", "class", "let", "const", "var"}) {
        if (StartsWithWord(script, at, word))
            return false;
    }
    if (StartsWithWord(script, at, "async")) {
        const size_t next = FirstToken(script.substr(at + 5)) + at + 5;
        if (StartsWithWord(script, next, "function"))
            return false;
    }
    return true;
}

std::string PageExpressionText(const std::string& script)
{
    return kBefore + script + kAfter + JsStringLiteral(kPageScriptThrew) + ";\n  }\n})()";
}

std::string RunPageScript(WebKitWebView* view, const std::string& script, unsigned deadlineMs)
{
    if (MayBeExpressionStatement(script)) {
        ScriptOutcome outcome = RunScript(view, PageExpressionText(WithoutClosingSemicolon(script)), nullptr, deadlineMs);
        if (!outcome.failed)
            return outcome.text == kPageScriptThrew ? std::string() : outcome.text;
    }
    return RunScript(view, script, nullptr, deadlineMs).text;
}

} // namespace Impl
} // namespace OSGK
