// SPDX-License-Identifier: LGPL-2.1-or-later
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

// The value of `value` as the page answers it: a plain object as JSON,
// anything else but undefined as its String().
const char* const kValueAsText = R"JS(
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
)JS";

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
        // A line comment with no newline, or a block comment that is never closed, means the
        // script has no token, and the answer is its size.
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
    // The word must end where the identifier ends: "constant" and "letter" do not match "const"
    // and "let", and neither does "var$" or "var_x".
    return after >= script.size() ||
           !(std::isalnum(static_cast<unsigned char>(script[after])) || script[after] == '_' || script[after] == '$');
}

} // namespace

std::string WithoutClosingSemicolon(const std::string& script)
{
    size_t end = script.size();
    // Only one semicolon is removed: "a;; " becomes "a;".
    while (end > 0 && std::isspace(static_cast<unsigned char>(script[end - 1])))
        --end;
    if (end > 0 && script[end - 1] == ';')
        --end;
    return script.substr(0, end);
}

bool MayBeExpressionStatement(const std::string& script)
{
    const size_t at = FirstToken(script);
    // A script starting with "{" would be a block as a statement but an object literal inside
    // parentheses.
    if (at < script.size() && script[at] == '{')
        return false;
    for (const char* word : {"function", "class", "let", "const", "var"}) {
        if (StartsWithWord(script, at, word))
            return false;
    }
    if (StartsWithWord(script, at, "async")) {
        // The first token after "async" is found. So "async function f() {}" is a declaration,
        // while "async () => 1" stays an expression.
        const size_t next = FirstToken(script.substr(at + 5)) + at + 5;
        if (StartsWithWord(script, next, "function"))
            return false;
    }
    return true;
}

std::string PageExpressionText(const std::string& script)
{
    // The script sits between "var value = (" and ");", so anything but a single expression fails
    // to parse. When it throws, the wrapper answers the "threw" marker instead.
    return kBefore + script + "\n    );" + kValueAsText + "  } catch (error) {\n    return " +
           JsStringLiteral(kPageScriptThrew) + ";\n  }\n})()";
}

std::string QueryDefinitionText(const std::string& table, int number, const std::string& expression)
{
    const std::string name = JsStringLiteral(table);
    // Reuses the table if window already holds one. Otherwise it creates it under a property
    // defined with only a value, which makes it non-writable, non-enumerable and non-configurable
    // for the page.
    return "(window[" + name + "] || (function () {\n"
           "  var queries = [];\n"
           "  var table = {\n"
           "    has: function (number) { return typeof queries[number] === \"function\"; },\n"
           "    define: function (number, query) { queries[number] = query; return table; },\n"
           "    run: function (number) {\n"
           "      var query = queries[number];\n"
           "      try {\n"
           "        var value = query();" +
           kValueAsText + "      } catch (error) {\n        return " + JsStringLiteral(kPageScriptThrew) +
           ";\n      }\n"
           "    }\n"
           "  };\n"
           "  Object.defineProperty(window, " + name + ", {value: table});\n"
           "  return table;\n"
           "})()).define(" + std::to_string(number) + ", function () {\n  return (\n" + expression +
           "\n  );\n}).run(" + std::to_string(number) + ")";
}

std::string QueryCallText(const std::string& table, int number)
{
    const std::string entry = "window[" + JsStringLiteral(table) + "]";
    const std::string n = std::to_string(number);
    // && binds tighter than ?:, so a document missing either the table or this query gets the
    // missing marker.
    return entry + " && " + entry + ".has(" + n + ") ? " + entry + ".run(" + n + ") : " +
           JsStringLiteral(kPageQueryMissing);
}

} // namespace Impl
} // namespace OSGK
