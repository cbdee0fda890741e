#include "EngineTestSupport.h"
#include "LocalHttpServer.h"
#include "impl/Browser.h"

#include <gtest/gtest.h>

using namespace EngineTest;

namespace {

const char* kMetaPage = R"(<html><head><meta charset="utf-8"><title>metas</title>
<meta NAME="Kestu-Control" content="first.js">
<meta name="kestu-control" content="second.js">
<meta name="empty">
<meta name="EMPTY" content="later">
<meta name="ÄPFEL" content="non-ascii">
</head><body></body></html>)";

// Its policy forbids running text as script.
const char* kStrictPage = R"(<html><head><title>strict</title>
<meta http-equiv="Content-Security-Policy" content="script-src 'none'"></head><body></body></html>)";

class PageQueriesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server = new LocalHttpServer();
        server->Route("/meta.html", {200, "text/html", kMetaPage});
        server->Route("/strict.html", {200, "text/html", kStrictPage});
    }
    static void TearDownTestSuite() { delete server; }

    void SetUp() override { ASSERT_TRUE(LoadPage(browser, server->Url("/meta.html"))); }

    static LocalHttpServer* server;
    OSGK::Browser browser{SharedEmbedding(), 320, 200};
};

LocalHttpServer* PageQueriesTest::server = nullptr;

TEST_F(PageQueriesTest, MetaTagsMatchTheirNameWithoutAsciiCaseAndTheFirstWins)
{
    const std::pair<const char*, const char*> cases[] = {
        {"kestu-control", "first.js"}, {"KESTU-CONTROL", "first.js"}, {"empty", ""},
        {"absent", ""},                {"äpfel", ""},                 {"ÄPFEL", "non-ascii"},
    };
    for (const auto& [name, content] : cases)
        EXPECT_EQ(content, browser.GetMetaTag(name)) << name;
}

TEST_F(PageQueriesTest, PageScriptsAnswerTheirResultAsText)
{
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
    EXPECT_EQ(server->Url("/meta.html"), browser.EvaluateJavascript("document.location"));
}

// Where the page forbids eval a script still runs once, and what the engine
// can copy out of the page still comes back.
TEST_F(PageQueriesTest, PageScriptsRunOnceOnAPageThatForbidsEval)
{
    ASSERT_TRUE(LoadPage(browser, server->Url("/strict.html")));
    EXPECT_EQ("1", browser.EvaluateJavascript("window.runs = (window.runs || 0) + 1"));
    EXPECT_EQ("1", browser.EvaluateJavascript("window.runs"));
    EXPECT_EQ("strict", browser.EvaluateJavascript("document.title"));
}

// A query sent again is kept by the page: it still runs each time, in
// the page's own global scope, and on the next document too.
TEST_F(PageQueriesTest, AQuerySentAgainRunsEachTimeInThePagesScopeAndAfterANewDocument)
{
    const std::string counting = "window.count = (window.count || 0) + 1";
    const std::string scope = "typeof queries + ' ' + typeof value + ' ' + typeof table + ' ' + this.document.title";
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "first document" : "document loaded again");
        ASSERT_TRUE(LoadPage(browser, server->Url("/strict.html")));
        EXPECT_EQ("ok", browser.EvaluateJavascript("var queries = 1, value = 'v'; table = {}; 'ok'"));
        for (const char* expected : {"1", "2", "3"})
            EXPECT_EQ(expected, browser.EvaluateJavascript(counting));
        EXPECT_EQ("number string object strict", browser.EvaluateJavascript(scope));
        EXPECT_EQ("number string object strict", browser.EvaluateJavascript(scope));
        EXPECT_EQ("", browser.EvaluateJavascript("null.thrown"));
        EXPECT_EQ("", browser.EvaluateJavascript("null.thrown"));
        EXPECT_EQ("0", browser.EvaluateJavascript("Object.keys(window).filter(k => k.indexOf('osgk') >= 0).length"));
    }
}

TEST_F(PageQueriesTest, AStuckPageScriptAnswersEmptyAndThePageCanBeLoadedAgain)
{
    OSGK::Impl::Browser::SetScriptDeadline(1000);
    EXPECT_EQ("", browser.EvaluateJavascript("for (;;) {}"));
    OSGK::Impl::Browser::SetScriptDeadline(10000);
    ASSERT_TRUE(LoadPage(browser, server->Url("/meta.html")));
    EXPECT_EQ("metas", browser.EvaluateJavascript("document.title"));
}

} // namespace
