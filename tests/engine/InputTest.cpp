// SPDX-License-Identifier: LGPL-2.1-or-later
#include "EngineTestSupport.h"
#include "LocalHttpServer.h"

#include <gtest/gtest.h>


using namespace EngineTest;

namespace {

// Page size in pixels. The pointer marker uses the last pixel inside it, at (399, 299).
constexpr int kWidth = 400;
constexpr int kHeight = 300;

// Records what the page receives, one entry per event: keys as
// type:keyCode:charCode:modifiers, buttons as
// type:button:detail:x,y:modifiers, moves as mousemove:x,y and wheels as
// wheel:signX,signY:amount. A key down of 'x' is prevented.
const char* kRecorderPage = R"(<html><body style='margin:0;height:3000px;width:3000px'>
<script>
var log = [];
function mods(e){return (e.shiftKey?'S':'')+(e.ctrlKey?'C':'')+(e.altKey?'A':'')+(e.metaKey?'M':'');}
['keydown','keypress','keyup'].forEach(function(t){
  window.addEventListener(t,function(e){log.push(t+':'+e.keyCode+':'+e.charCode+':'+mods(e));
    if(t=='keydown'&&e.key=='x')e.preventDefault();},true);});
['mousedown','mouseup','click','dblclick'].forEach(function(t){
  window.addEventListener(t,function(e){log.push(t+':'+e.button+':'+e.detail+':'+e.clientX+','+e.clientY+':'+mods(e));},true);});
window.addEventListener('mousemove',function(e){log.push('mousemove:'+e.clientX+','+e.clientY);},true);
window.addEventListener('wheel',function(e){log.push('wheel:'+Math.sign(e.deltaX)+','+Math.sign(e.deltaY)+':'+Math.round(Math.abs(e.deltaX+e.deltaY)));},true);
function take(){var l=log;log=[];return l.join(' ');}
</script></body></html>)";

// One server serves the recorder page to the whole suite. Each test gets a fresh browser on the
// shared embedding, which loads the page in SetUp.
class InputTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server = new LocalHttpServer();
        server->Route("/input.html", {200, "text/html", kRecorderPage});
    }
    static void TearDownTestSuite() { delete server; }

    // A failed load stops the test here, before any input is sent.
    void SetUp() override { ASSERT_TRUE(LoadPage(browser, server->Url("/input.html"))); }

    // Keys are delivered before the key entry returns.
    std::string Take() { return browser.EvaluateJavascript("take()"); }

    // Pointer input reaches the page in order but later: wait for what is
    // expected, then for a marker move, so that nothing else came between.
    std::vector<std::string> PointerEventsUntilMarker()
    {
        // The marker move goes last, so its mousemove entry can only show up after everything sent
        // before it.
        browser.EventMouseMove(kWidth - 1, kHeight - 1);
        std::vector<std::string> seen;
        const std::string marker = "mousemove:" + std::to_string(kWidth - 1) + "," + std::to_string(kHeight - 1);
        // take() empties the page's log on each call, so words are gathered across polls until the
        // marker is the last one seen.
        WaitFor([&] {
            for (const std::string& word : Words(Take()))
                seen.push_back(word);
            return !seen.empty() && seen.back() == marker;
        });
        EXPECT_FALSE(seen.empty());
        // The marker is dropped only if it really came last. Otherwise everything collected is
        // returned, and the comparison fails.
        if (!seen.empty() && seen.back() == marker)
            seen.pop_back();
        return seen;
    }

    // Created in SetUpTestSuite and deleted in TearDownTestSuite, so its lifetime spans every test
    // in the suite.
    static LocalHttpServer* server;
    OSGK::Browser browser{SharedEmbedding(), kWidth, kHeight};
};

LocalHttpServer* InputTest::server = nullptr;

struct KeyStep {
    unsigned key;
    OSGK_KeyboardEventType type;
};

// pageSees is what take() returns after the steps: the log entries joined by single spaces, or
// empty if nothing arrived.
struct KeyCase {
    const char* name;
    std::vector<KeyStep> steps;
    const char* pageSees;
};

TEST_F(InputTest, KeysReachThePageAsTheirDownPressAndUpEvents)
{
    // The key code of a character is its uppercase code, while charCode keeps the case: 'a' gives
    // keydown 65 and keypress 97:97. With Control or Alt held, a second keypress follows with no
    // modifiers and key code 0. Lock keys get no keypress, and Meta or codes past it deliver
    // nothing.
    const KeyCase cases[] = {
        {"character", {{'a', keyPressed}, {'a', keyReleased}}, "keydown:65:0: keypress:97:97: keyup:65:0:"},
        {"return", {{OSGKKey_Return, keyPressed}, {OSGKKey_Return, keyReleased}},
         "keydown:13:0: keypress:13:13: keyup:13:0:"},
        {"shift carries its own flag down, not up",
         {{OSGKKey_Shift, keyPressed}, {OSGKKey_Shift, keyReleased}},
         "keydown:16:0:S keyup:16:0:"},
        {"shifted character",
         {{OSGKKey_Shift, keyPressed}, {'A', keyPressed}, {'A', keyReleased}, {OSGKKey_Shift, keyReleased}},
         "keydown:16:0:S keydown:65:0:S keypress:65:65:S keyup:65:0:S keyup:16:0:"},
        {"control character pressed again without control",
         {{OSGKKey_Control, keyPressed}, {'q', keyPressed}, {'q', keyReleased}, {OSGKKey_Control, keyReleased}},
         "keydown:17:0:C keydown:81:0:C keypress:113:113:C keypress:0:113: keyup:81:0:C keyup:17:0:"},
        {"alt character pressed again without alt",
         {{OSGKKey_Alt, keyPressed}, {'q', keyPressed}, {'q', keyReleased}, {OSGKKey_Alt, keyReleased}},
         "keydown:18:0:A keydown:81:0:A keypress:113:113:A keypress:0:113: keyup:81:0:A keyup:18:0:"},
        {"key press alone", {{OSGKKey_Space, keyPress}}, "keypress:0:32:"},
        {"special key press carries its key code", {{OSGKKey_Left, keyPressed}, {OSGKKey_Left, keyReleased}},
         "keydown:37:0: keypress:37:0: keyup:37:0:"},
        {"function key", {{OSGKKey_F1, keyPressed}, {OSGKKey_F1, keyReleased}},
         "keydown:112:0: keypress:112:0: keyup:112:0:"},
        {"no key press after a lock key", {{OSGKKey_CapsLock, keyPressed}}, "keydown:20:0:"},
        {"meta is not delivered", {{OSGKKey_Meta, keyPressed}, {OSGKKey_Meta, keyReleased}}, ""},
        {"past the table", {{OSGKKey_Meta + 1, keyPressed}, {OSGKKey_Meta + 1, keyPress}}, ""},
    };
    // Each case is read back with its own Take(). Every case releases the modifiers it pressed, so
    // no flag carries into the next case.
    for (const KeyCase& keyCase : cases) {
        for (const KeyStep& step : keyCase.steps)
            browser.EventKey(step.key, step.type);
        EXPECT_EQ(keyCase.pageSees, Take()) << keyCase.name;
    }
}

TEST_F(InputTest, KeyEntryAnswersWhetherThePageHandledTheKey)
{
    // The page prevents the keydown of 'x', and only that makes the call answer true. Meta and the
    // out-of-range type 3 answer false.
    EXPECT_TRUE(browser.EventKey('x', keyPressed));
    EXPECT_FALSE(browser.EventKey('a', keyPressed));
    EXPECT_FALSE(browser.EventKey(OSGKKey_Meta, keyPressed));
    EXPECT_FALSE(browser.EventKey('a', static_cast<OSGK_KeyboardEventType>(3)));
}

TEST_F(InputTest, KeysReachAPageOnlyAfterItsBrowserTookTheFocus)
{
    OSGK::Embedding& embedding = SharedEmbedding();
    OSGK::Browser other(embedding, kWidth, kHeight);
    ASSERT_TRUE(LoadPage(other, server->Url("/input.html")));
    // Auto focus is turned off, so sending keys to other does not hand it the focus.
    osgk_embedding_set_auto_focus(embedding.GetObject(), 0);
    browser.Focus();

    EXPECT_FALSE(other.EventKey('a', keyPressed));
    EXPECT_EQ("", other.EvaluateJavascript("take()"));
    EXPECT_EQ("true", browser.EvaluateJavascript("String(document.hasFocus())"));
    EXPECT_EQ("false", other.EvaluateJavascript("String(document.hasFocus())"));

    other.Focus();
    other.EventKey('a', keyPressed);
    EXPECT_EQ("keydown:65:0: keypress:97:97:", other.EvaluateJavascript("take()"));
    EXPECT_EQ("true", other.EvaluateJavascript("String(document.hasFocus())"));
    EXPECT_EQ("false", browser.EvaluateJavascript("String(document.hasFocus())"));
    // The embedding is shared by every test, so its auto focus is turned back on.
    osgk_embedding_set_auto_focus(embedding.GetObject(), 1);
}

TEST_F(InputTest, ButtonsWithoutAPointerPositionInsideThePageSendNothing)
{
    browser.EventMouseButton(mbLeft, meButtonPressed);
    browser.EventMouseButton(mbLeft, meButtonReleased);
    // Moves outside the page (negative, or exactly kWidth or kHeight, one past the last pixel) are
    // not delivered, and they give the buttons no position.
    browser.EventMouseMove(-5, 10);
    browser.EventMouseButton(mbLeft, meButtonPressed);
    browser.EventMouseButton(mbLeft, meButtonReleased);
    browser.EventMouseMove(kWidth, 10);
    browser.EventMouseMove(10, kHeight);
    browser.EventMouseButton(mbLeft, meButtonPressed);
    browser.EventMouseButton(mbLeft, meButtonReleased);
    EXPECT_EQ(std::vector<std::string>{}, PointerEventsUntilMarker());
}

TEST_F(InputTest, ButtonsArriveWithTheirNumbersCountsAndModifiers)
{
    browser.EventMouseMove(100, 120);
    browser.EventMouseButton(mbLeft, meButtonPressed);
    browser.EventMouseButton(mbLeft, meButtonReleased);
    // Left is button 0, middle 1 and right 2. Only the left button produces a click.
    EXPECT_EQ(Words("mousemove:100,120 mousedown:0:1:100,120: mouseup:0:1:100,120: click:0:1:100,120:"),
              PointerEventsUntilMarker());

    browser.EventMouseMove(50, 60);
    browser.EventMouseButton(mbMiddle, meButtonPressed);
    browser.EventMouseButton(mbMiddle, meButtonReleased);
    EXPECT_EQ(Words("mousemove:50,60 mousedown:1:1:50,60: mouseup:1:1:50,60:"), PointerEventsUntilMarker());

    browser.EventMouseMove(50, 60);
    browser.EventMouseButton(mbRight, meButtonPressed);
    browser.EventMouseButton(mbRight, meButtonReleased);
    EXPECT_EQ(Words("mousemove:50,60 mousedown:2:1:50,60: mouseup:2:1:50,60:"), PointerEventsUntilMarker());

    browser.EventKey(OSGKKey_Shift, keyPressed);
    // Shift's own keydown is taken out of the log, so that only the pointer events carry its S
    // flag.
    Take();
    browser.EventMouseMove(30, 40);
    browser.EventMouseButton(mbLeft, meButtonPressed);
    browser.EventMouseButton(mbLeft, meButtonReleased);
    EXPECT_EQ(Words("mousemove:30,40 mousedown:0:1:30,40:S mouseup:0:1:30,40:S click:0:1:30,40:S"),
              PointerEventsUntilMarker());
    // Shift is released so the held modifier does not outlast the test.
    browser.EventKey(OSGKKey_Shift, keyReleased);
}

TEST_F(InputTest, DoubleClickIsAReleaseWithClickCountTwo)
{
    browser.EventMouseMove(100, 120);
    browser.EventMouseButton(mbLeft, meButtonPressed);
    browser.EventMouseButton(mbLeft, meButtonReleased);
    browser.EventMouseButton(mbLeft, meButtonPressed);
    // A double click is sent in place of the second release. It yields mouseup and click with
    // detail 2, and then a dblclick.
    browser.EventMouseButton(mbLeft, meDoubleClick);
    EXPECT_EQ(Words("mousemove:100,120 mousedown:0:1:100,120: mouseup:0:1:100,120: click:0:1:100,120: "
                    "mousedown:0:2:100,120: mouseup:0:2:100,120: click:0:2:100,120: dblclick:0:2:100,120:"),
              PointerEventsUntilMarker());
}

TEST_F(InputTest, WheelStepsFollowAxisDirectionAndPageSize)
{
    browser.EventMouseMove(100, 100);
    browser.EventMouseWheel(waVertical, wdPositive);
    browser.EventMouseWheel(waVertical, wdNegative);
    browser.EventMouseWheel(waHorizontal, wdPositive);
    browser.EventMouseWheel(waHorizontal, wdNegative);
    browser.EventMouseWheel(waVertical, wdPositivePage);
    browser.EventMouseWheel(waVertical, wdNegativePage);
    // An unknown axis (2) and an unknown direction (4) are dropped, which is why exactly 6 wheel
    // events are expected.
    browser.EventMouseWheel(static_cast<OSGK_WheelAxis>(2), wdPositive);
    browser.EventMouseWheel(waVertical, static_cast<OSGK_WheelDirection>(4));

    // The engine moves the pointer over the scrolled page of its own accord:
    // only the wheels count here.
    std::vector<std::string> seen;
    for (const std::string& event : PointerEventsUntilMarker())
        if (event.rfind("wheel:", 0) == 0)
            seen.push_back(event);
    ASSERT_EQ(6u, seen.size());
    // prefix keeps the direction signs and cuts off the amount. amount parses what follows the
    // last colon.
    auto prefix = [](const std::string& event) { return event.substr(0, event.rfind(':')); };
    auto amount = [](const std::string& event) { return std::stoi(event.substr(event.rfind(':') + 1)); };
    EXPECT_EQ("wheel:0,1", prefix(seen[0]));
    EXPECT_EQ("wheel:0,-1", prefix(seen[1]));
    EXPECT_EQ("wheel:1,0", prefix(seen[2]));
    EXPECT_EQ("wheel:-1,0", prefix(seen[3]));
    EXPECT_EQ("wheel:0,1", prefix(seen[4]));
    EXPECT_EQ("wheel:0,-1", prefix(seen[5]));
    // A page step scrolls more than three line steps, and a page up moves exactly as far as a page
    // down.
    EXPECT_GT(amount(seen[4]), 3 * amount(seen[0]));
    EXPECT_EQ(amount(seen[4]), amount(seen[5]));
}

TEST_F(InputTest, PageResizingItsWindowSeesTheInnerHeightWithoutChrome)
{
    browser.EvaluateJavascript("window.resizeTo(1000, 1000)");
    // The page asks for 1000 pixels of outer height and is left 1000 - 128 = 872 inside. Resize
    // sets the content size itself, so it reads back 320 unchanged.
    EXPECT_TRUE(WaitFor([&] { return browser.EvaluateJavascript("window.innerHeight") == "872"; }));
    browser.Resize(kWidth, kHeight + 20);
    EXPECT_TRUE(WaitFor([&] { return browser.EvaluateJavascript("window.innerHeight") == "320"; }));
}

} // namespace
