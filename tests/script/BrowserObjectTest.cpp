// SPDX-License-Identifier: LGPL-2.1-or-later
// The script's "browser" object driving a real page browser of the engine,
// on a page served from a local HTTP server. The player process is stood in
// for by RecordingPlayer, which hands the script host this test's browser.
#include "BaseObject.h"
#include "Browser.h"
#include "EngineTestSupport.h"
#include "RecordingPlayer.h"
#include "ScriptHostTest.h"
#include "LocalHttpServer.h"

#include <ctime>

using namespace EngineTest;

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 300;
// This is the last move PointerEventsOf sends, written in the same word format as the recorder
// page's mousemove entries.
const std::string kMarkerMove = "mousemove:300,200";

// Records what the page receives, one word per event: keys as type:key,
// buttons as type:button:x,y, moves as mousemove:x,y, wheels as
// wheel:signX,signY@x,y:amount.
const char* kRecorderPage = R"(<html><head>
<meta name='Kestu-Control' content='http://scripts.example.test/site.js'>
<meta name='kestu-control' content='second'>
<meta name='bare'>
</head><body style='margin:0;height:3000px;width:3000px'>
<script>
var log = [];
['keydown','keypress','keyup'].forEach(function(t){
  window.addEventListener(t,function(e){log.push(t+':'+e.key);},true);});
['mousedown','mouseup'].forEach(function(t){
  window.addEventListener(t,function(e){log.push(t+':'+e.button+':'+e.clientX+','+e.clientY);},true);});
window.addEventListener('mousemove',function(e){log.push('mousemove:'+e.clientX+','+e.clientY);},true);
window.addEventListener('wheel',function(e){log.push('wheel:'+Math.sign(e.deltaX)+','+Math.sign(e.deltaY)+'@'+
  e.clientX+','+e.clientY+':'+Math.round(Math.abs(e.deltaX+e.deltaY)));e.preventDefault();},{capture:true,passive:false});
function take(){var l=log;log=[];return l.join(' ');}
</script></body></html>)";

// The suite shares one server. Each test gets a fresh 400 × 300 page browser loaded with the
// recorder page, and a RecordingPlayer that hands that browser to the script host.
class BrowserObject : public ScriptHostTest {
protected:
    static void SetUpTestSuite()
    {
        // Routes are added once for the whole suite; TearDownTestSuite deletes the server.
        server = new LocalHttpServer();
        server->Route("/page.html", {200, "text/html", kRecorderPage});
        server->Route("/other.html", {200, "text/html", "<html><body>other</body></html>"});
    }
    static void TearDownTestSuite() { delete server; }

    void SetUp() override
    {
        ScriptHostTest::SetUp();
        // The script host gets this fixture's player, and the player points at this fixture's
        // page, so browser calls made in Eval act on it.
        host.SetPlayer(&player);
        player.pageBrowser = &page;
        ASSERT_TRUE(LoadPage(page, server->Url("/page.html")));
    }

    // Returns the page's log as space-separated words and empties it.
    std::string Take() { return page.EvaluateJavascript("take()"); }

    // Pointer input reaches the page later than the call returns, in order:
    // wait for a marker move sent after it. The input must end with a button
    // or a wheel, or the engine may merge its last move into the marker.
    std::string PointerEventsOf(const std::string& source)
    {
        // The log is emptied first, so only the events of this source are collected.
        Take();
        Eval(source + "; browser.mouseMove(300, 200)");
        std::vector<std::string> seen;
        // Events arrive over time, so words are gathered across several takes until the last word
        // is the marker. For "browser.click(100, 50)" the words before the marker are the move,
        // the press and the release.
        WaitFor([&] {
            for (const std::string& word : Words(Take()))
                seen.push_back(word);
            return !seen.empty() && seen.back() == kMarkerMove;
        });
        // When time runs out without the marker, this text makes the test's comparison fail in a
        // readable way.
        if (seen.empty() || seen.back() != kMarkerMove)
            return "(no marker)";
        seen.pop_back();
        std::string joined;
        for (const std::string& word : seen)
            joined += (joined.empty() ? "" : " ") + word;
        return joined;
    }

    static LocalHttpServer* server;
    OSGK::Browser page{SharedEmbedding(), kWidth, kHeight};
    RecordingPlayer player;
};

LocalHttpServer* BrowserObject::server = nullptr;

TEST_F(BrowserObject, PointerFunctionsMoveFirstThenPressAndReleaseTheLeftButton)
{
    // The third case passes 2147483648, which is 2^31 and too large for a signed 32-bit int. It is
    // expected to deliver no event at all before the marker.
    const std::pair<const char*, const char*> cases[] = {
        {"browser.click(100, 50)", "mousemove:100,50 mousedown:0:100,50 mouseup:0:100,50"},
        {"browser.mouseDown(10, 20); browser.mouseUp(200, 100)",
         "mousemove:10,20 mousedown:0:10,20 mousemove:200,100 mouseup:0:200,100"},
        {"browser.click(2147483648, 10)", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PointerEventsOf(c.first), c.second) << c.first;
}

// The engine merges a move into the next one when it comes before the page
// has seen the first: a lone move is waited for, not followed by a marker.
TEST_F(BrowserObject, MouseMoveTakesUnsignedCoordinates)
{
    Take();
    // A string and a fraction are passed, and the page is expected to see 30,40.
    Eval("browser.mouseMove('30', 40.9)");
    std::string seen;
    // seen keeps every take, so a failure message shows all the events that came.
    EXPECT_TRUE(WaitFor([&] { return (seen += Take()).find("mousemove:30,40") != std::string::npos; })) << seen;
}

TEST_F(BrowserObject, KeyFunctionsSendDownUpAndPressAlone)
{
    // keyDown alone is expected to give keydown and keypress, and keyUp alone only keyup.
    const std::pair<const char*, const char*> cases[] = {
        {"browser.keyDown(browser.KEY_RETURN); browser.keyUp(1114114)", "keydown:Enter keypress:Enter keyup:Enter"},
        {"browser.keyPress(97)", "keypress:a"},
        {"browser.keyDown(98)", "keydown:b keypress:b"},
        {"browser.keyUp(98)", "keyup:b"},
    };
    // Each case is checked with a single Take right after Eval, with no wait.
    for (const auto& c : cases) {
        Eval(c.first);
        EXPECT_EQ(Take(), c.second) << c.first;
    }
}

TEST_F(BrowserObject, WheelFunctionsStepAlongTheirAxisAtThePointer)
{
    struct WheelCase {
        const char* function;
        const char* direction;
        bool page;
    };
    const WheelCase cases[] = {
        {"mouseWheelDown", "0,1", false},      {"mouseWheelUp", "0,-1", false},
        {"mouseWheelPageDown", "0,1", true},   {"mouseWheelPageUp", "0,-1", true},
        {"mouseWheelRight", "1,0", false},     {"mouseWheelLeft", "-1,0", false},
        {"mouseWheelPageRight", "1,0", true},  {"mouseWheelPageLeft", "-1,0", true},
    };
    // lineStep holds the amount from the last line case before each page case. PageDown and PageUp
    // therefore compare with Up's step, and PageRight and PageLeft with Left's.
    int lineStep = 0;
    for (const WheelCase& c : cases) {
        std::vector<std::string> wheels;
        // Each case moves the pointer to 120,80 first, so the wheel must be reported there. Only
        // wheel words are kept.
        for (const std::string& event :
             Words(PointerEventsOf("browser.mouseMove(120, 80); browser." + std::string(c.function) + "()")))
            if (event.rfind("wheel:", 0) == 0)
                wheels.push_back(event);
        ASSERT_EQ(wheels.size(), 1u) << c.function;
        const std::string& wheel = wheels[0];
        // Splits a word such as wheel:0,1@120,80:N at its last colon. The part before it is
        // compared with the direction and position; the part after it is the amount.
        EXPECT_EQ(wheel.substr(0, wheel.rfind(':')), "wheel:" + std::string(c.direction) + "@120,80") << c.function;
        const int amount = std::stoi(wheel.substr(wheel.rfind(':') + 1));
        if (!c.page)
            lineStep = amount;
        else
            EXPECT_GT(amount, lineStep) << c.function << " steps a page";
    }
}

TEST_F(BrowserObject, PageQueriesAnswerForTheCurrentDocument)
{
    EXPECT_EQ(Eval("browser.getLocation()"), server->Url("/page.html"));
    // The expected answer is the content of the first meta, whose name differs in case, and not
    // that of the second.
    EXPECT_EQ(Eval("browser.getMeta('kestu-control')"), "http://scripts.example.test/site.js");
    // A meta with no content and a missing meta both answer an empty string.
    EXPECT_EQ(Eval("browser.getMeta('bare') + '|' + browser.getMeta('absent')"), "|");

    // Loads are counted from here on, so navigate should bring the count to 1 and reload to 2.
    LoadRecorder loads;
    page.RegisterBrowserEventsCallback(&loads);
    Eval("browser.navigate('" + server->Url("/other.html") + "')");
    ASSERT_TRUE(WaitFor([&] { return loads.documentsLoaded == 1; }));
    EXPECT_EQ(Eval("browser.getLocation()"), server->Url("/other.html"));
    // other.html has no meta, so the answer is empty.
    EXPECT_EQ(Eval("browser.getMeta('kestu-control')"), "");

    Eval("browser.reload()");
    EXPECT_TRUE(WaitFor([&] { return loads.documentsLoaded == 2; }));
    // The callback is removed before loads goes out of scope.
    page.RegisterBrowserEventsCallback(nullptr);
}

TEST_F(BrowserObject, ResizeAndPreferencesReachThePage)
{
    Eval("browser.resize(320, 200)");
    EXPECT_TRUE(WaitFor([&] { return page.EvaluateJavascript("window.innerWidth + 'x' + window.innerHeight") == "320x200"; }));

    Eval("browser.setConfigChar('general.useragent.override', 'KestuProbe/1.0')");
    // The page is loaded again, so the new user agent shows in both navigator and the header the
    // server received.
    ASSERT_TRUE(LoadPage(page, server->Url("/page.html")));
    EXPECT_EQ(page.EvaluateJavascript("navigator.userAgent"), "KestuProbe/1.0");
    EXPECT_EQ(server->LastHeader("user-agent"), "KestuProbe/1.0");
    Eval("browser.setConfigChar('general.useragent.override', '')");
}

TEST_F(BrowserObject, InvalidateMarksTheWholePageForRepainting)
{
    // Locking and unlocking the data is expected to clear the dirty state; the assertion checks
    // this before invalidate is called.
    page.UnlockData(page.LockData());
    ASSERT_FALSE(page.IsDirty());
    Eval("browser.invalidate()");
    EXPECT_TRUE(WaitFor([&] { return page.IsDirty(); }));
}

// Cookies the script sets are the page's, and last a day.
TEST_F(BrowserObject, SetCookieStoresACookieForADay)
{
    // The time taken before the call sets the earliest allowed expiry; the latest is measured
    // after the cookie lookup.
    const time_t before = std::time(nullptr);
    Eval("browser.setCookie('127.0.0.1', 'flavour', 'oat')");
    ASSERT_TRUE(LoadPage(page, server->Url("/page.html")));
    EXPECT_NE(page.EvaluateJavascript("document.cookie").find("flavour=oat"), std::string::npos);

    WebKitWebView* view = OSGK::Impl::ObjectFromHandle<OSGK::Impl::Browser>(page.GetObject())->View();
    WebKitCookieManager* cookies =
        webkit_website_data_manager_get_cookie_manager(webkit_web_view_get_website_data_manager(view));
    struct Found {
        bool done = false;
        gint64 expiry = 0;
    } found;
    // Reads the engine's cookie store asynchronously. The callback keeps the expiry of the flavour
    // cookie when it has one, then frees the list.
    webkit_cookie_manager_get_cookies(
        cookies, server->Url("/").c_str(), nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            Found* found = static_cast<Found*>(data);
            GList* list = webkit_cookie_manager_get_cookies_finish(WEBKIT_COOKIE_MANAGER(source), result, nullptr);
            for (GList* item = list; item; item = item->next) {
                SoupCookie* cookie = static_cast<SoupCookie*>(item->data);
                if (g_strcmp0(soup_cookie_get_name(cookie), "flavour") == 0 && soup_cookie_get_expires(cookie))
                    found->expiry = g_date_time_to_unix(soup_cookie_get_expires(cookie));
            }
            g_list_free_full(list, reinterpret_cast<GDestroyNotify>(soup_cookie_free));
            found->done = true;
        },
        &found);
    // found lives on this stack frame, so the test waits for the callback before it goes on.
    ASSERT_TRUE(WaitFor([&] { return found.done; }));
    // 86400 seconds is one day.
    EXPECT_GE(found.expiry, before + 86400);
    EXPECT_LE(found.expiry, std::time(nullptr) + 86400);
}

// A script run before the engine has started: no page browser yet.
TEST(BrowserObjectWithoutPage, EveryFunctionDoesNothingAndAnswersItsNeutralResult)
{
    // Each result becomes one word: undefined, or its JSON text, so an empty string shows as "".
    const char* kEveryCall =
        "var calls = ['execute(\"1\")', 'navigate(\"http://x.test/\")', 'mouseMove(1,2)', 'click(1,2)',"
        " 'mouseDown(1,2)', 'mouseUp(1,2)', 'keyPress(97)', 'keyUp(97)', 'keyDown(97)', 'focus()', 'resize(10,10)',"
        " 'setCookie(\"d\",\"n\",\"v\")', 'getLocation()', 'mouseWheelLeft()', 'mouseWheelRight()',"
        " 'mouseWheelPageLeft()', 'mouseWheelPageRight()', 'mouseWheelUp()', 'mouseWheelDown()',"
        " 'mouseWheelPageUp()', 'mouseWheelPageDown()', 'setConfigInt(\"a\",1)', 'setConfigBool(\"b\",true)',"
        " 'setConfigChar(\"c\",\"x\")', 'getMeta(\"kestu-control\")', 'reload()', 'invalidate()'];"
        "calls.map(function (call) { var r = eval('browser.' + call);"
        " return r === undefined ? 'undefined' : JSON.stringify(r); }).join(' ')";
    // Three calls answer an empty string: execute, getLocation and getMeta, the 1st, 13th and 25th
    // of the 27. All the others answer undefined.
    const std::string neutral =
        "\"\" undefined undefined undefined undefined undefined undefined undefined undefined undefined undefined "
        "undefined \"\" undefined undefined undefined undefined undefined undefined undefined undefined undefined "
        "undefined undefined \"\" undefined undefined";

    BrowserWrapper host;
    host.Init(nullptr);
    EXPECT_EQ(host.EvaluateString(kEveryCall), neutral) << "without a player";
    RecordingPlayer player;
    // The list is cleared before the script runs, so the later check sees only calls the script
    // made.
    player.calls.clear();
    host.SetPlayer(&player);
    const std::string withPlayer = host.EvaluateString(kEveryCall);
    // Execute's answer, the first word, is left out when a player is present; every other answer
    // must stay neutral.
    EXPECT_EQ(withPlayer.substr(withPlayer.find(' ')), neutral.substr(neutral.find(' '))) << "with a player";
    EXPECT_TRUE(player.calls.empty());
    host.DeInit();
}

} // namespace
