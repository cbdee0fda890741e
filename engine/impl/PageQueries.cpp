// SPDX-License-Identifier: LGPL-2.1-or-later
#include "PageQueries.h"

#include "PageScriptText.h"
#include "ScriptRunner.h"

#include <glib.h>

namespace OSGK {
namespace Impl {

namespace {

std::string TableName()
{
    // A random UUID makes the name unique to this instance, so two views' tables cannot meet in
    // one page.
    gchar* token = g_uuid_string_random();
    std::string name = std::string("__osgkQueries-") + token;
    g_free(token);
    return name;
}

// What an expression that completed answered: its text, "" when it threw.
std::string Answer(const ScriptOutcome& outcome)
{
    // The "threw" marker becomes "". Any other text is passed through.
    return outcome.text == kPageScriptThrew ? std::string() : outcome.text;
}

} // namespace

PageQueries::PageQueries() : table(TableName()) {}

std::string PageQueries::Run(WebKitWebView* view, const std::string& script, unsigned deadlineMs)
{
    // Scripts that start with a declaration or a block run unwrapped and are never kept.
    if (!MayBeExpressionStatement(script))
        return RunScript(view, script, nullptr, deadlineMs).text;
    const std::string expression = WithoutClosingSemicolon(script);
    auto known = numbers.find(expression);
    // A new expression gets the next number while fewer than 64 are kept. Example: with 63 kept,
    // the new one gets 63, and the one after that finds the table full.
    if (known == numbers.end() && numbers.size() < kMostKeptQueries)
        known = numbers.emplace(expression, static_cast<int>(numbers.size())).first;
    // Not kept, so it is wrapped and run once. If it did not parse as an expression, the script
    // then runs as it stands.
    if (known == numbers.end()) {
        ScriptOutcome outcome = RunScript(view, PageExpressionText(expression), nullptr, deadlineMs);
        if (!outcome.failed)
            return Answer(outcome);
    } else if (known->second != kNotAnExpression) {
        // An expression kept under a number runs through the table. One marked kNotAnExpression
        // falls through and runs as it stands.
        return RunKept(view, script, expression, known->second, deadlineMs);
    }
    return RunScript(view, script, nullptr, deadlineMs).text;
}

// Calls the kept expression; a document that does not hold it yet gets it
// and runs it in one script.
std::string PageQueries::RunKept(WebKitWebView* view, const std::string& script, const std::string& expression,
                                 int number, unsigned deadlineMs)
{
    // The call is tried first. The missing marker means this document has not defined the query
    // yet, for example after a navigation.
    ScriptOutcome outcome = RunScript(view, QueryCallText(table, number), nullptr, deadlineMs);
    if (outcome.text != kPageQueryMissing)
        return Answer(outcome);
    ScriptOutcome definition = RunScript(view, QueryDefinitionText(table, number, expression), nullptr, deadlineMs);
    if (definition.failed) {
        // The text did not parse as an expression, so every later run of it goes straight to the
        // plain script.
        numbers[expression] = kNotAnExpression;
        return RunScript(view, script, nullptr, deadlineMs).text;
    }
    return Answer(definition);
}

} // namespace Impl
} // namespace OSGK
