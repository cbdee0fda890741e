// SPDX-License-Identifier: LGPL-2.1-or-later
// The page's document events in the real player: what the control script
// sees of them, the control script a page names, and the script's "browser"
// object on the page.
#include "PagePlayer.h"
#include "PageProcesses.h"

#include <gtest/gtest.h>

#include <fstream>
#include <signal.h>

namespace {

// Logs every loaded document with the player's idea of the page address.
// The first document, once the player has handled it, replaces itself with
// a second one, which asks for an image after its own load.
const char kDocumentReporter[] = R"js(
kestu.enableLog(true);
kestu.preloader = '';
var loaded = 0;
kestu.onDocumentLoaded = function () {
  kestu.log('loaded ' + (++loaded) + ' ' + kestu.getCurrentLocation());
  if (browser.getLocation().indexOf('/first.html') >= 0)
    browser.execute("setTimeout(function () { location.href = '/second.html'; }, 0)");
};
kestu.onNotifyUrl = function (url) {
  if (url.indexOf('/second-loaded.png') >= 0)
    setTimeout(function () { kestu.log('second settled'); }, 500);
};
)js";

void ServeTwoDocuments(LocalHttpServer& server)
{
    server.Redirect("/page.html", server.Url("/first.html"));
    server.Route("/first.html", Page("<html><body>first</body></html>"));
    server.Route("/second.html", Page("<html><body onload=\"new Image().src='/second-loaded.png'\">second</body></html>"));
}

struct MultiDocCase {
    const char* setting;
    int documentsSeen;
};

// The second document has loaded (its late image came) and the player's
// follow-up of that load is over (a 500 ms script timer set after it
// has run): onDocumentLoaded ran for the first document only, unless every
// document is to be handled.
TEST(PlayerDocument, OnDocumentLoadedRunsForTheFirstDocumentUnlessMultiDoc)
{
    const MultiDocCase cases[] = {{"", 1}, {"kestu.multiDoc = true;", 2}};
    for (const MultiDocCase& c : cases) {
        LocalHttpServer server;
        ServeTwoDocuments(server);
        PagePlayer player(server, std::string(kDocumentReporter) + c.setting);
        ASSERT_TRUE(player.WaitForLog("loaded 1 " + server.Url("/first.html"))) << c.setting;
        ASSERT_TRUE(player.WaitForLog("second settled")) << c.setting;
        EXPECT_EQ(player.CountLog("loaded 2 " + server.Url("/second.html")), c.documentsSeen - 1) << c.setting;
    }
}

// A page process that dies takes the page with it: the player loads the page
// again, and the control script sees the new document load.
TEST(PlayerDocument, ThePageIsLoadedAgainWhenItsEngineProcessDies)
{
    LocalHttpServer server;
    server.Route("/page.html", Page("<html><body>page</body></html>"));
    PagePlayer player(server, kDocumentReporter);
    ASSERT_TRUE(player.WaitForLog("loaded 1 " + server.Url("/page.html")));

    const std::vector<pid_t> processes = PageProcessesOf(player.Host().Pid());
    ASSERT_FALSE(processes.empty());
    for (pid_t process : processes)
        kill(process, SIGKILL);
    EXPECT_TRUE(player.WaitForLog("loaded 2 " + server.Url("/page.html")));
}

// A page whose engine keeps dying is loaded again three times; the fourth
// end within a minute ends the playback.
TEST(PlayerDocument, APageWhoseEngineKeepsDyingEndsThePlayback)
{
    LocalHttpServer server;
    server.Route("/page.html", Page("<html><body>page</body></html>"));
    PagePlayer player(server, kDocumentReporter);
    for (int loaded = 1; loaded <= 4; ++loaded) {
        ASSERT_TRUE(player.WaitForLog("loaded " + std::to_string(loaded) + " " + server.Url("/page.html")));
        const std::vector<pid_t> processes = PageProcessesOf(player.Host().Pid());
        ASSERT_FALSE(processes.empty());
        for (pid_t process : processes)
            kill(process, SIGKILL);
    }
    EXPECT_TRUE(player.WaitForEvent("END PLAYBACK 2"));
    EXPECT_EQ(player.CountLog("loaded 5 " + server.Url("/page.html")), 0);
}

struct PageScriptCase {
    const char* what;
    bool overHttp;
    const char* setting;
    bool loads;
};

// The page names a control script in its "kestu-control" meta tag. It is
// loaded over HTTP, never from a file, and not at all when the script turns
// the page's tags off. Each case waits for its own outcome: the player reads
// the tag while the page answers, and script timers run meanwhile.
TEST(PlayerDocument, ThePagesMetaTagLoadsAControlScriptOnlyOverHttp)
{
    const char kPageScript[] = "kestu.log('page-named script ran');";
    const PageScriptCase cases[] = {
        {"over http", true, "", true},
        {"from a file", false, "", false},
        {"with the page's tags turned off", true, "kestu.parseKestuTags = false;", false},
    };
    for (const PageScriptCase& c : cases) {
        LocalHttpServer server;
        char file[] = "/tmp/kestu-named-XXXXXX";
        close(mkstemp(file));
        std::ofstream(file) << kPageScript;
        const std::string location = c.overHttp ? server.Url("/named.js") : "file://" + std::string(file);
        server.Route("/page.html", Page("<html><head><meta name='kestu-control' content='" + location +
                                        "'></head><body>page</body></html>"));
        server.Route("/named.js", Script(kPageScript));
        PagePlayer player(server, std::string(R"(
kestu.enableLog(true);
kestu.onDocumentLoaded = function () { setTimeout(function () { kestu.log('after the tag'); }, 0); };
)") + c.setting);
        ASSERT_TRUE(player.WaitForLog("after the tag")) << c.what;
        if (c.loads) {
            EXPECT_TRUE(player.WaitForLog("page-named script ran")) << c.what;
        } else if (!c.overHttp) {
            EXPECT_TRUE(player.WaitForDiagnostic("named by the page refused")) << c.what;
        }
        EXPECT_EQ(player.CountLog("page-named script ran"), c.loads ? 1 : 0) << c.what;
        std::remove(file);
    }
}

// A control script the page named reaches local files through kestu.loadJS
// no more than through its meta tag: only http(s) loads once it has run.
TEST(PlayerDocument, AfterAPageNamedScriptLoadJSLoadsOnlyOverHttp)
{
    LocalHttpServer server;
    char file[] = "/tmp/kestu-local-XXXXXX";
    close(mkstemp(file));
    std::ofstream(file) << "kestu.log('local file ran');";
    server.Route("/page.html", Page("<html><head><meta name='kestu-control' content='" + server.Url("/named.js") +
                                    "'></head><body>page</body></html>"));
    server.Route("/more.js", Script("kestu.log('http script ran');"));
    server.Route("/named.js", Script("kestu.log('file ' + kestu.loadJS('file://" + std::string(file) +
                                     "') + ' http ' + kestu.loadJS('" + server.Url("/more.js") + "'));"));
    PagePlayer player(server, "kestu.enableLog(true);");
    // The page and two scripts come over HTTP: a busy machine takes its time.
    EXPECT_TRUE(player.WaitForLog("file false http true", 60s));
    EXPECT_TRUE(player.WaitForDiagnostic("refused: a page named a control script"));
    EXPECT_EQ(player.CountLog("local file ran"), 0);
    std::remove(file);
}

// Before the engine has started the "browser" object answers neutrally;
// on the loaded page it reads the page.
TEST(PlayerDocument, TheBrowserObjectReadsThePage)
{
    LocalHttpServer server;
    server.Route("/page.html", Page("<html><head><title>The title</title>"
                                    "<meta name='Kestu-Control' content='http://127.0.0.1:9/none.js'></head>"
                                    "<body>page</body></html>"));
    PagePlayer player(server, R"(
kestu.enableLog(true);
kestu.parseKestuTags = false;
kestu.log('at start [' + browser.getLocation() + '][' + browser.execute('document.title') + ']');
kestu.onDocumentLoaded = function () {
  kestu.log('loaded [' + browser.getLocation() + '][' + browser.getMeta('kestu-control') + '][' +
            browser.execute('document.title') + ']');
};
)");
    EXPECT_TRUE(player.WaitForLog("at start [][]"));
    EXPECT_TRUE(player.WaitForLog("loaded [" + server.Url("/page.html") + "][http://127.0.0.1:9/none.js][The title]"));
}

} // namespace
