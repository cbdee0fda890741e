// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace OSGK {
namespace Impl {

// The script that runs `script` as an expression in the page and answers its
// value as text; kPageScriptThrew when the expression threw. A script that is
// not an expression does not parse: the engine answers with an error and
// nothing has run.
std::string PageExpressionText(const std::string& script);

// Whether the script can be one expression statement as it stands: one that
// begins with a declaration or a block is not (the grammar's own rule), and
// would mean something else in parentheses.
bool MayBeExpressionStatement(const std::string& script);

// The script without white space and one semicolon at its end: the value of
// "document.location;" is that of its expression.
std::string WithoutClosingSemicolon(const std::string& script);

// The script that keeps `expression` in the page's query table under
// `number` (a function of the page's global scope), making the table first
// when the document has none (its name is `table`), and runs it as
// QueryCallText does. An expression that does not parse fails as in
// PageExpressionText, and nothing has run.
std::string QueryDefinitionText(const std::string& table, int number, const std::string& expression);
// The script that runs query `number` of the table and answers as
// PageExpressionText does; kPageQueryMissing when the document does not
// hold that query (a new document).
std::string QueryCallText(const std::string& table, int number);

constexpr const char* kPageQueryMissing = "\x01osgk: the page holds no such query\x01";
constexpr const char* kPageScriptThrew = "\x01osgk: the page script threw\x01";

} // namespace Impl
} // namespace OSGK
