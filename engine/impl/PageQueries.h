// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <webkit2/webkit2.h>

#include <string>
#include <unordered_map>

namespace OSGK {
namespace Impl {

// The page scripts of one view. Each runs in the page as the page would run
// a script of its own (its declarations stay defined, its statements run
// once) and answers its completion value as text: a plain object as JSON,
// anything else as the page's String() of it, undefined, an exception or a
// failure as "".
//
// The engine hands back only values it can copy out of the page: a page
// object such as document.location or an element comes back as nothing. So
// a script that is one expression runs inside a function that turns its
// value into text in the page, without eval (pages may forbid it); any other
// script runs as it stands. An expression is compiled once per document: the
// page keeps it in a query table of its own, and a script the control script
// sends again (a position it reads several times a second) only calls it,
// leaving no new compiled code behind for the page's collector each time.
//
// Main thread.
class PageQueries {
public:
    PageQueries();

    std::string Run(WebKitWebView* view, const std::string& script, unsigned deadlineMs);

private:
    // An expression's number in the table; kNotAnExpression when it did not
    // parse as one.
    static constexpr int kNotAnExpression = -1;
    // Past this many different texts, further expressions run once each, as
    // a script that differs each time would fill the page's table for
    // nothing.
    static constexpr size_t kMostKeptQueries = 64;

    std::string RunKept(WebKitWebView* view, const std::string& script, const std::string& expression, int number,
                        unsigned deadlineMs);

    // The table's name in the page, unique to this view.
    const std::string table;
    std::unordered_map<std::string, int> numbers;
};

} // namespace Impl
} // namespace OSGK
