// SPDX-License-Identifier: LGPL-2.1-or-later
// A control script's calls into the page, in the real player on a local
// page: what the page does with them, in the order the script made them.
#include "PagePlayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The text of a JavaScript string literal for the control script.
std::string Quoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "'";
}

const char kLoggingScript[] = "kestu.enableLog(true);\nkestu.parseKestuTags = false;\nkestu.preloader = '';\n";

struct ExecuteCase {
    const char* script;
    std::string value;
};

// The page forbids eval; every script runs once in the page as a script of
// its own, and its value comes back as text.
TEST(PlayerScriptCalls, ExecuteRunsTheTextAsAPageScriptAndAnswersItsValue)
{
    LocalHttpServer server;
    server.Route("/page.html", Page("<html><head><title>The title</title>"
                                    "<meta http-equiv='Content-Security-Policy' content=\"script-src 'none'\">"
                                    "</head><body>page</body></html>"));
    const std::vector<ExecuteCase> cases = {
        {"function f() { return 42; }", ""},
        {"f()", "42"},
        {"class Box { size() { return 3; } }", ""},
        {"new Box().size()", "3"},
        {"window.runs = (window.runs || 0) + 1; var declared = 7;", "1"},
        {"runs + ' ' + declared", "1 7"},
        {"let counted = 5", ""},
        {"counted", "5"},
        {"document.location", server.Url("/page.html")},
        {"document.location;", server.Url("/page.html")},
        {"({a: 1, b: [2]})", R"({"a":1,"b":[2]})"},
        {"[1, 2]", "1,2"},
        {"var t = document.title; t", "The title"},
        {"var o = {n: 'x'}; o", R"({"n":"x"})"},
        {"document.title // a closing comment", "The title"},
        {"undefined", ""},
        {"null", "null"},
        {"throw new Error('no')", ""},
        {"1 +", ""},
        {"runs", "1"},
    };
    std::string script = kLoggingScript;
    script += "kestu.onDocumentLoaded = function () {\n";
    for (size_t i = 0; i < cases.size(); ++i)
        script += "  kestu.log('" + std::to_string(i) + " [' + browser.execute(" + Quoted(cases[i].script) +
                  ") + ']');\n";
    script += "  kestu.log('done');\n};\n";
    PagePlayer player(server, script);
    ASSERT_TRUE(player.WaitForLog("done"));
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(player.CountLog(std::to_string(i) + " [" + cases[i].value + "]"), 1) << cases[i].script;
}

// Keys and pointer events reach the page as the user's own would, and the
// page has handled them when the call returns.
TEST(PlayerScriptCalls, KeysTypeAndPointerCallsReturnAfterThePageHandledThem)
{
    LocalHttpServer server;
    server.Route("/page.html", Page(R"(<html><body style="margin:0">
<input id="field" style="position:absolute;left:0;top:300px">
<div style="height:3000px"></div>
<script>
var seen = [];
['mousedown', 'mouseup', 'click', 'keydown'].forEach(function (type) {
  document.addEventListener(type, function (e) { seen.push(type + (e.isTrusted ? '' : ' untrusted')); }, true);
});
document.addEventListener('wheel', function (e) { seen.push('wheel'); }, {passive: false});
</script></body></html>)"));
    PagePlayer player(server, std::string(kLoggingScript) + R"js(
kestu.onDocumentLoaded = function () {
  browser.click(10, 10);
  kestu.log('clicked [' + browser.execute('seen.join()') + ']');
  browser.mouseWheelDown();
  kestu.log('wheeled [' + browser.execute('seen.slice(3).join()') + ']');
  browser.execute("seen = []; document.getElementById('field').focus()");
  browser.keyPress(97);
  browser.keyDown(98);
  browser.keyUp(98);
  kestu.log('typed [' + browser.execute("document.getElementById('field').value") + '][' +
            browser.execute('seen.join()') + ']');
};
)js");
    EXPECT_TRUE(player.WaitForLog("clicked [mousedown,mouseup,click]"));
    EXPECT_TRUE(player.WaitForLog("wheeled [wheel]"));
    EXPECT_TRUE(player.WaitForLog("typed [ab][keydown]"));
}

// The page's own address is notified as its resources' are, and what loaded
// before the document's load event is notified before onDocumentLoaded.
TEST(PlayerScriptCalls, TheDocumentItselfIsNotified)
{
    LocalHttpServer server;
    server.Route("/page.html", Page("<html><body><img src='/picture.png'></body></html>"));
    PagePlayer player(server, std::string(kLoggingScript) + R"(
var notified = [];
function seen(path) {
  return notified.some(function (url) { return url.indexOf(path) >= 0; });
}
kestu.onNotifyUrl = function (url) { notified.push(url); kestu.log('notified ' + url); };
kestu.onDocumentLoaded = function () {
  kestu.log('loaded: page ' + seen('/page.html') + ', picture ' + seen('/picture.png'));
};
)");
    EXPECT_TRUE(player.WaitForLog("notified " + server.Url("/picture.png")));
    EXPECT_TRUE(player.WaitForLog("notified " + server.Url("/page.html")));
    EXPECT_TRUE(player.WaitForLog("loaded: page true, picture true"));
}

// Time spent waiting for the page within its own limit does not count
// against the handler; a handler that throws is named with its place.
TEST(PlayerScriptCalls, AHandlerWaitingForASlowPageGoesOnAndAThrowIsReported)
{
    LocalHttpServer server;
    server.Route("/page.html", Page("<html><body>page</body></html>"));
    PagePlayer player(server, std::string(kLoggingScript) + R"(
function report(value) { kestu.log('after [' + value + ']'); }
kestu.onDocumentLoaded = function () {
  report(browser.execute('var end = Date.now() + 6500; while (Date.now() < end) {} "slow"'));
  setTimeout(function () {
    null.property;
  }, 0);
};
)");
    EXPECT_TRUE(player.WaitForLog("after [slow]", std::chrono::seconds(40)));
    ASSERT_TRUE(player.WaitForDiagnostic(" threw TypeError"));
    std::string report;
    int stopped = 0;
    for (const std::string& line : player.Host().Diagnostics().Lines()) {
        if (line.find(" threw TypeError") != std::string::npos)
            report = line;
        stopped += line.find("was stopped") != std::string::npos;
    }
    EXPECT_EQ(stopped, 0);
    EXPECT_EQ(report.rfind("control script: timer ", 0), 0u) << report;
    EXPECT_NE(report.find(" at file:///tmp/kestu-control-"), std::string::npos) << report;
    EXPECT_EQ(report.substr(report.size() - 2), ":9") << report;
}

// While a handler waits for the page, timers that come due and events wait
// for it to return.
TEST(PlayerScriptCalls, NoScriptRunsWhileAHandlerWaitsForThePage)
{
    LocalHttpServer server;
    server.Route("/page.html", Page("<html><body>page</body></html>"));
    PagePlayer player(server, std::string(kLoggingScript) + R"(
var inside = false;
kestu.onDocumentLoaded = function () {
  inside = true;
  setTimeout(function () { kestu.log('timer ran inside ' + inside); }, 0);
  browser.execute('var end = Date.now() + 600; while (Date.now() < end) {}');
  inside = false;
};
)");
    EXPECT_TRUE(player.WaitForLog("timer ran inside false"));
    EXPECT_EQ(player.CountLog("timer ran inside true"), 0);
}

} // namespace
