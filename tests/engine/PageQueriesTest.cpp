// SPDX-License-Identifier: LGPL-2.1-or-later
#include "EngineTestSupport.h"
#include "LocalHttpServer.h"
#include "impl/Browser.h"

#include <gtest/gtest.h>

using namespace EngineTest;

namespace {

// The two kestu-control METAs differ only in the ASCII case of their names, and the first in
// document order carries first.js. The "empty" META has no content, and a later "EMPTY" does, so
// the test shows that the first match wins even when it is empty. "ÄPFEL" matches only with
// exactly that case, because folding ASCII case leaves Ä unchanged.
const char* kMetaPage = R"(<html><head><meta charset="utf-8"><title>metas</title>
<meta NAME="Kestu-Control" content="first.js">
<meta name="kestu-control" content="second.js">
<meta name="empty">
<meta name="EMPTY" content="later">
<meta name="ÄPFEL" content="non-ascii">
</head><body></body></html>)";

// Its own load listener adds a META after the engine's reporter has sent
// the document's METAs.
const char* kLateMetaPage = R"(<html><head><title>late</title>
<script>window.addEventListener("load", function () {
  var meta = document.createElement("meta");
  meta.name = "kestu-control";
  meta.content = "late.js";
  document.head.appendChild(meta);
});</script></head><body></body></html>)";

// Once loaded it says so on the test's message channel and runs a loop
// that never ends.
const char* kBusyPage = R"(<html><head><title>busy</title><meta name="kestu-control" content="busy.js">
<script>window.addEventListener("load", function () {
  setTimeout(function () { window.webkit.messageHandlers.testBusy.postMessage("busy"); for (;;) {} }, 0);
});</script></head><body></body></html>)";

// More METAs than the engine's reporter sends.
std::string ManyMetasPage()
{
    // The kestu-control META comes after all 300 numbered METAs (m0 to m299), so the tests expect
    // it to be found even though it lies past the number the reporter sends.
    std::string page = "<html><head><title>many</title>";
    for (int i = 0; i < 300; ++i)
        page += "<meta name=\"m" + std::to_string(i) + "\" content=\"" + std::to_string(i) + "\">";
    return page + "<meta name=\"kestu-control\" content=\"many.js\"></head><body></body></html>";
}

// Its policy forbids running text as script.
const char* kStrictPage = R"(<html><head><title>strict</title>
<meta http-equiv="Content-Security-Policy" content="script-src 'none'"></head><body></body></html>)";

// The server and its routes are made once for the whole suite. Each test gets a fresh 320x200
// browser on the shared embedding, which SetUp has already brought to meta.html.
class PageQueriesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // This is a raw static pointer. It must exist before any test's SetUp asks it for a URL,
        // and TearDownTestSuite deletes it after the last test.
        server = new LocalHttpServer();
        server->Route("/meta.html", {200, "text/html", kMetaPage});
        server->Route("/strict.html", {200, "text/html", kStrictPage});
        server->Route("/late.html", {200, "text/html", kLateMetaPage});
        server->Route("/busy.html", {200, "text/html", kBusyPage});
        server->Route("/many.html", {200, "text/html", ManyMetasPage()});
    }
    static void TearDownTestSuite() { delete server; }

    // ASSERT in SetUp stops the test before its body runs, so every test body starts on the loaded
    // meta.html document.
    void SetUp() override { ASSERT_TRUE(LoadPage(browser, server->Url("/meta.html"))); }

    static LocalHttpServer* server;
    OSGK::Browser browser{SharedEmbedding(), 320, 200};
};

// The static pointer stays null until SetUpTestSuite runs.
LocalHttpServer* PageQueriesTest::server = nullptr;

TEST_F(PageQueriesTest, MetaTagsMatchTheirNameWithoutAsciiCaseAndTheFirstWins)
{
    // "KESTU-CONTROL" finds first.js by ASCII case folding. An absent name and a META without
    // content both answer "". "äpfel" misses "ÄPFEL" because non-ASCII letters are not folded.
    const std::pair<const char*, const char*> cases[] = {
        {"kestu-control", "first.js"}, {"KESTU-CONTROL", "first.js"}, {"empty", ""},
        {"absent", ""},                {"äpfel", ""},                 {"ÄPFEL", "non-ascii"},
    };
    for (const auto& [name, content] : cases)
        EXPECT_EQ(content, browser.GetMetaTag(name)) << name;
}

// Each document answers with its own METAs, as they are when it has loaded
// and after it changes them, however many it has.
TEST_F(PageQueriesTest, MetaTagsAreTheLoadedDocumentsAsItChangesThem)
{
    // late.html adds its META only after load, strict.html has no control META and so answers "",
    // and many.html puts its META past the reporter's cap. meta.html comes last so that the edits
    // below act on its document.
    const std::pair<const char*, const char*> pages[] = {
        {"/late.html", "late.js"}, {"/strict.html", ""}, {"/many.html", "many.js"}, {"/meta.html", "first.js"}};
    for (const auto& [page, control] : pages) {
        ASSERT_TRUE(LoadPage(browser, server->Url(page)));
        EXPECT_EQ(control, browser.GetMetaTag("KESTU-control")) << page;
    }
    // m299 belonged to many.html and must not linger once meta.html has replaced it.
    EXPECT_EQ("", browser.GetMetaTag("m299")) << "a META of a document no longer shown";
    // Changing the content of an existing META must show in later lookups. WaitFor keeps the main
    // loop turning until the new value is seen, and the test fails if it never is.
    browser.EvaluateJavascript("document.querySelector('meta[name=Kestu-Control]').content = 'changed.js'");
    EXPECT_TRUE(WaitFor([&] { return browser.GetMetaTag("kestu-control") == "changed.js"; }));
    // With every META removed, even the first-loaded kestu-control answers empty.
    browser.EvaluateJavascript("document.querySelectorAll('meta').forEach(function (m) { m.remove(); })");
    EXPECT_TRUE(WaitFor([&] { return browser.GetMetaTag("kestu-control").empty(); }));
}

// Once the document has loaded its METAs are known without asking a page
// that is busy.
TEST_F(PageQueriesTest, AMetaTagIsAnsweredWhileTheLoadedPageIsBusy)
{
    // The deadline is shortened so that the stuck page below makes EvaluateJavascript give up
    // after 1000 ms. It is static, shared by every browser, so the end of the test sets it back to
    // 10000.
    OSGK::Impl::Browser::SetScriptDeadline(1000);
    // The test reaches the WebKitWebView behind the public handle to reach its user content
    // manager. That manager is what delivers the page's testBusy messages.
    WebKitWebView* view = OSGK::Impl::ObjectFromHandle<OSGK::Impl::Browser>(browser.GetObject())->View();
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
    bool busy = false;
    // Registering "testBusy" creates window.webkit.messageHandlers.testBusy in pages. The
    // "::testBusy" signal detail selects only those messages. The swapped connection passes &busy
    // as the callback's first argument. The unary + turns the captureless lambda into a plain
    // function pointer for G_CALLBACK.
    webkit_user_content_manager_register_script_message_handler(content, "testBusy");
    g_signal_connect_swapped(content, "script-message-received::testBusy",
                             G_CALLBACK(+[](bool* flag) { *flag = true; }), &busy);
    ASSERT_TRUE(LoadPage(browser, server->Url("/busy.html")));
    // The page posts "busy" just before entering its endless loop, so from here on it cannot run
    // scripts.
    ASSERT_TRUE(WaitFor([&] { return busy; }));
    // This answer must come from the METAs known at load, because a script sent to the page now
    // would not finish.
    EXPECT_EQ("busy.js", browser.GetMetaTag("kestu-control"));
    // The page's title is "busy", so an empty answer proves the script hit the 1000 ms deadline
    // and the page really was stuck.
    EXPECT_EQ("", browser.EvaluateJavascript("document.title")) << "the page was not busy";
    OSGK::Impl::Browser::SetScriptDeadline(10000);
    // The handler writes through a pointer to the local busy flag, so it is disconnected before
    // that flag goes out of scope.
    g_signal_handlers_disconnect_by_data(content, &busy);
    webkit_user_content_manager_unregister_script_message_handler(content, "testBusy");
}

TEST_F(PageQueriesTest, PageScriptsAnswerTheirResultAsText)
{
    // Results become text as follows: numbers and strings plainly, arrays comma-joined, plain
    // objects (even prototype-less ones) as JSON, DOM objects in their "[object ...]" form, and
    // null and booleans by name. undefined, a throw and a syntax error all answer "". The "kept"
    // pair shows that a var survives into the next query. window.ran answering 1 shows that each
    // script runs exactly once. The trailing // comment must not swallow anything the engine adds
    // after the script.
    const std::pair<const char*, const char*> cases[] = {
        {"1 + 1", "2"},
        {"'text'", "text"},
        {"document.title", "metas"},
        {"var kept = 5; kept * 2", "10"},
        {"kept", "5"},
        {"window.ran = (window.ran || 0) + 1; window.ran", "1"},
        {"document.title // a comment at the end", "metas"},
        {"[1, 2]", "1,2"},
        {"({a: 1, b: 'x', c: [true]})", R"({"a":1,"b":"x","c":[true]})"},
        {"Object.create(null)", "{}"},
        {"document.body", "[object HTMLBodyElement]"},
        {"new Date(0).getTime()", "0"},
        {"null", "null"},
        {"true", "true"},
        {"undefined", ""},
        {"throw new Error('no')", ""},
        {"this is not a script", ""},
    };
    for (const auto& [script, result] : cases)
        EXPECT_EQ(result, browser.EvaluateJavascript(script)) << script;
    // The location object turns into the full URL served for meta.html.
    EXPECT_EQ(server->Url("/meta.html"), browser.EvaluateJavascript("document.location"));
}

// Where the page forbids eval a script still runs once, and what the engine
// can copy out of the page still comes back.
TEST_F(PageQueriesTest, PageScriptsRunOnceOnAPageThatForbidsEval)
{
    ASSERT_TRUE(LoadPage(browser, server->Url("/strict.html")));
    // The page's policy forbids turning text into script, yet the counter reads 1 both here and on
    // the next query, so the script ran exactly once.
    EXPECT_EQ("1", browser.EvaluateJavascript("window.runs = (window.runs || 0) + 1"));
    EXPECT_EQ("1", browser.EvaluateJavascript("window.runs"));
    EXPECT_EQ("strict", browser.EvaluateJavascript("document.title"));
}

// A query sent again is kept by the page: it still runs each time, in
// the page's own global scope, and on the next document too.
TEST_F(PageQueriesTest, AQuerySentAgainRunsEachTimeInThePagesScopeAndAfterANewDocument)
{
    const std::string counting = "window.count = (window.count || 0) + 1";
    // This checks that the var globals and the implicit global from an earlier query are visible
    // as globals in later queries, and that `this` is the window.
    const std::string scope = "typeof queries + ' ' + typeof value + ' ' + typeof table + ' ' + this.document.title";
    // The second round loads strict.html again, so window.count must start over from 1 in the new
    // document.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "first document" : "document loaded again");
        ASSERT_TRUE(LoadPage(browser, server->Url("/strict.html")));
        // queries and value are declared with var, while table is assigned without a declaration.
        // The final 'ok' is the answer.
        EXPECT_EQ("ok", browser.EvaluateJavascript("var queries = 1, value = 'v'; table = {}; 'ok'"));
        for (const char* expected : {"1", "2", "3"})
            EXPECT_EQ(expected, browser.EvaluateJavascript(counting));
        EXPECT_EQ("number string object strict", browser.EvaluateJavascript(scope));
        // The identical text is sent a second time and must run again with the same answer, not be
        // skipped or answered from a stale result.
        EXPECT_EQ("number string object strict", browser.EvaluateJavascript(scope));
        EXPECT_EQ("", browser.EvaluateJavascript("null.thrown"));
        // A query that throws answers "" on a repeat too, and does not break the queries that
        // follow.
        EXPECT_EQ("", browser.EvaluateJavascript("null.thrown"));
        // Across all the queries above, no property whose name contains "osgk" is left on window.
        EXPECT_EQ("0", browser.EvaluateJavascript("Object.keys(window).filter(k => k.indexOf('osgk') >= 0).length"));
    }
}

TEST_F(PageQueriesTest, AStuckPageScriptAnswersEmptyAndThePageCanBeLoadedAgain)
{
    // Only 1000 ms is allowed so the endless loop is given up quickly with an empty answer. The
    // 10000 restored afterwards is the value used elsewhere. Reloading meta.html and reading its
    // title shows the browser is usable again.
    OSGK::Impl::Browser::SetScriptDeadline(1000);
    EXPECT_EQ("", browser.EvaluateJavascript("for (;;) {}"));
    OSGK::Impl::Browser::SetScriptDeadline(10000);
    ASSERT_TRUE(LoadPage(browser, server->Url("/meta.html")));
    EXPECT_EQ("metas", browser.EvaluateJavascript("document.title"));
}

} // namespace
