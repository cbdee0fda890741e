// SPDX-License-Identifier: LGPL-2.1-or-later
// The embedded elements of a page of the real engine as plug-in windows:
// what they answer, how they follow their elements, the pointer input they
// deliver, and the pixels they take.

#include "ElementWindowsFixture.h"

#include "BaseObject.h"
#include "Browser.h"
#include "IKestuWindowsListener.h"
#include "KestuWindowManager.h"

using namespace EngineTest;

namespace {

// The inner EMBED sits at (5, 6) inside a frame placed at (600, 300), so its window is expected at
// (605, 306) in page coordinates; the hidden EMBED still gets a window, and the plain DIV gets
// none.
const char* kElementsPage = R"HTML(<html><body style="margin:0">
<video id="clip" src="clip.webm" data-kind="main"
  style="position:absolute;left:10px;top:20px;width:320px;height:180px;z-index:3">
  <source src="a.webm" type="video/webm"></video>
<video id="sourced" style="position:absolute;left:400px;top:20px;width:160px;height:90px">
  <source src="b.webm" type="video/webm"><source src="b.mp4" type="video/mp4"></video>
<object id="movie" data="movie.swf" type="application/x-shockwave-flash"
  style="position:absolute;left:10px;top:300px;width:200px;height:100px">
  <param name="SRC" value="param.swf"><param name="quality" value="high"></object>
<embed id="plugin" src="e.swf" type="application/x-test"
  style="position:absolute;left:300px;top:300px;width:120px;height:60px">
<div style="position:absolute;left:600px;top:300px;z-index:7">
  <iframe id="frame" style="display:block;border:0;width:200px;height:150px"
    srcdoc="<embed id='inner' src='i.swf' style='position:absolute;left:5px;top:6px;width:50px;height:40px'>">
  </iframe></div>
<embed id="hidden" src="h.swf" style="position:absolute;left:0;top:600px;width:50px;height:50px;visibility:hidden">
<div id="plain" style="width:10px;height:10px"></div>
</body></html>)HTML";

TEST_F(ElementWindowsTest, ElementsBecomeWindowsWithTheirTagPlaceVisibilityAndOrder)
{
    ASSERT_TRUE(Load(kElementsPage));
    const struct {
        const char* id;
        const char* tag;
        int x, y, width, height;
        bool visible;
        int z;
    } cases[] = {
        {"clip", "VIDEO", 10, 20, 320, 180, true, 3},
        {"sourced", "VIDEO", 400, 20, 160, 90, true, 0},
        {"movie", "OBJECT", 10, 300, 200, 100, true, 0},
        {"plugin", "EMBED", 300, 300, 120, 60, true, 0},
        {"frame", "IFRAME", 600, 300, 200, 150, true, 7},
        {"inner", "EMBED", 605, 306, 50, 40, true, 0},
        {"hidden", "EMBED", 0, 600, 50, 50, false, 0},
    };
    // Each case waits for its geometry first, because windows come and move asynchronously and
    // WindowOf would return null before then; the frame takes z 7 from its positioned parent,
    // while the EMBED inside the frame's document reports 0.
    for (const auto& c : cases) {
        ASSERT_TRUE(WaitForGeometry(c.id, c.x, c.y, c.width, c.height)) << c.id;
        KestuWindow* window = WindowOf(c.id);
        EXPECT_EQ(window->GetTagName(), c.tag) << c.id;
        EXPECT_EQ(window->IsVisible(), c.visible) << c.id;
        EXPECT_EQ(window->GetZOrder(), c.z) << c.id;
        EXPECT_NE(window->GetNativePort(), 0u) << c.id;
    }
    EXPECT_EQ(WindowOf("plain"), nullptr) << "other elements have no window";
    // The main window made in SetUpTestSuite remains the main one and is not replaced by an
    // element window.
    EXPECT_NE(KestuWindowManager::GetInstance()->GetMainWindow(), WindowOf("clip"));
}

TEST_F(ElementWindowsTest, AttributesAreFoundWithoutRegardToCaseAndWithTheirChildren)
{
    ASSERT_TRUE(Load(kElementsPage));
    // All four windows must exist before the loop, which dereferences WindowOf without a null
    // check.
    for (const char* id : {"clip", "sourced", "movie", "plugin"})
        ASSERT_TRUE(WaitFor([&] { return WindowOf(id) != nullptr; })) << id;
    const struct {
        const char* id;
        const char* name;
        const char* value;
        bool has;
    } cases[] = {
        {"clip", "SRC", "clip.webm", true},
        {"clip", "Data-Kind", "main", true},
        {"clip", "type", "video/webm", false},
        {"sourced", "src", "b.webm", false},
        {"movie", "src", "param.swf", false},
        {"movie", "QUALITY", "high", false},
        {"movie", "data", "movie.swf", true},
        {"movie", "type", "application/x-shockwave-flash", true},
        {"plugin", "Type", "application/x-test", true},
        {"plugin", "missing", "", false},
    };
    // Values come from children as well (a SOURCE's type or src, a PARAM's value), but
    // HasAttribute is true only for the element's own attributes; names are matched in any letter
    // case, and an absent name gives an empty value.
    for (const auto& c : cases) {
        KestuWindow* window = WindowOf(c.id);
        EXPECT_EQ(window->GetAttribute(c.name), c.value) << c.id << " " << c.name;
        EXPECT_EQ(window->HasAttribute(c.name), c.has) << c.id << " " << c.name;
    }
}

TEST_F(ElementWindowsTest, AWindowFollowsItsElementAndGoesWithIt)
{
    ASSERT_TRUE(Load("<html><body style='margin:0'><embed id='moving' src='m.swf' "
                     "style='position:absolute;left:40px;top:30px;width:100px;height:80px'></body></html>"));
    // The first geometry wait makes sure the window exists before the steps move it.
    ASSERT_TRUE(WaitForGeometry("moving", 40, 30, 100, 80));
    const struct {
        const char* change;
        int x, y, width, height;
    } steps[] = {
        {"e.style.left='300px';e.style.top='200px'", 300, 200, 100, 80},
        {"e.style.width='250px';e.style.height='120px'", 300, 200, 250, 120},
        {"document.body.style.marginTop='15px';e.style.position='static'", 0, 15, 250, 120},
    };
    // Steps run in order on one element: the third turns off absolute positioning, so the element
    // drops to the body's corner and sits at x 0 with y equal to the new 15px top margin.
    for (const auto& step : steps) {
        browser.EvaluateJavascript(std::string("var e=document.getElementById('moving');") + step.change);
        EXPECT_TRUE(WaitForGeometry("moving", step.x, step.y, step.width, step.height)) << step.change;
    }
    browser.EvaluateJavascript("document.getElementById('moving').style.display='none'");
    // display:none leaves the window in place but makes it invisible; only removing the element
    // drops it.
    EXPECT_TRUE(WaitFor([&] { return WindowOf("moving") && !WindowOf("moving")->IsVisible(); }));

    // The count is taken once the window exists and is hidden, so the removal must drop exactly
    // one window.
    const size_t windows = KestuWindowManager::GetInstance()->GetWindows().size();
    browser.EvaluateJavascript("document.getElementById('moving').remove()");
    EXPECT_TRUE(WaitFor([&] { return WindowOf("moving") == nullptr; }));
    EXPECT_EQ(KestuWindowManager::GetInstance()->GetWindows().size(), windows - 1);
}

// The reporter looks again at an element's description only for changes
// that can reach it; a running clock elsewhere on the page must not hide
// the ones that do.
TEST_F(ElementWindowsTest, ChangesThatReachAnElementThroughThePageAreReported)
{
    // The clock repaints part of the page every 30 ms, so the page is always changing; each case
    // below reaches the target only through something other than the target itself.
    ASSERT_TRUE(Load(R"HTML(<html><head><style id="sheet"></style><style>
.off embed, #switch.on ~ embed { visibility: hidden }
</style></head><body style="margin:0">
<span id="clock">0</span>
<div id="holder" style="position:absolute;left:10px;top:10px">
  <span id="switch"></span>
  <embed id="target" src="t.swf" style="display:block;width:100px;height:50px">
</div>
<object id="movie" data="m.swf" style="position:absolute;left:300px;top:10px;width:80px;height:40px">
  <param id="quality" name="quality" value="low"></object>
<script>setInterval(function () { clock.textContent = Date.now(); }, 30);</script>
</body></html>)HTML"));
    ASSERT_TRUE(WaitForGeometry("target", 10, 10, 100, 50));
    ASSERT_TRUE(WaitForGeometry("movie", 300, 10, 80, 40));
    const struct {
        const char* how;
        const char* change;
        const char* undo;
    } cases[] = {
        {"an ancestor's class", "holder.className = 'off'", "holder.className = ''"},
        {"a sibling's class", "document.getElementById('switch').className = 'on'",
         "document.getElementById('switch').className = ''"},
        {"a style sheet's text", "sheet.textContent = '#target { visibility: hidden }'", "sheet.textContent = ''"},
        {"an ancestor's own style", "holder.style.visibility = 'hidden'", "holder.style.visibility = ''"},
    };
    // Each change must hide the target and its undo must show it again, so both directions of
    // every route are reported.
    for (const auto& c : cases) {
        browser.EvaluateJavascript(c.change);
        EXPECT_TRUE(WaitFor([&] { return !WindowOf("target")->IsVisible(); })) << c.how;
        browser.EvaluateJavascript(c.undo);
        EXPECT_TRUE(WaitFor([&] { return WindowOf("target")->IsVisible(); })) << c.how;
    }
    // The holder becomes a positioned ancestor with z-index 4, and the target's window takes that
    // stacking.
    browser.EvaluateJavascript("holder.style.zIndex = '4'");
    EXPECT_TRUE(WaitFor([&] { return WindowOf("target")->GetZOrder() == 4; })) << "an ancestor's stacking";
    // Changing a PARAM child's value shows up as the OBJECT's attribute, through the child lookup.
    browser.EvaluateJavascript("quality.setAttribute('value', 'high')");
    EXPECT_TRUE(WaitFor([&] { return WindowOf("movie")->GetAttribute("quality") == "high"; })) << "a child's value";
}

TEST_F(ElementWindowsTest, TheWindowResizesAndFocusesItsElementInThePage)
{
    ASSERT_TRUE(Load("<html><body style='margin:0'><input id='before'><video id='box' tabindex='0' "
                     "style='position:absolute;left:20px;top:60px;width:100px;height:50px'></video>"
                     "<video id='bare' style='position:absolute;left:20px;top:200px;width:100px;height:50px'></video>"
                     "<embed id='plugin' src='p.swf' "
                     "style='position:absolute;left:200px;top:200px;width:100px;height:50px'>"
                     "</body></html>"));
    ASSERT_TRUE(WaitForGeometry("box", 20, 60, 100, 50));
    KestuWindow* window = WindowOf("box");
    // The window asks the element to take the new size; the wait passes only once the page has
    // laid out the element at 240 by 135 and reported it back.
    window->ResizePlugin(240, 135);
    EXPECT_TRUE(WaitForGeometry("box", 20, 60, 240, 135)) << "the element took the size, the window followed";

    // Whether or not the page made the element focusable.
    for (const char* id : {"box", "bare", "plugin"}) {
        ASSERT_TRUE(WaitFor([&] { return WindowOf(id) != nullptr; })) << id;
        const std::string focused = std::string("document.activeElement.id == '") + id + "'";
        WindowOf(id)->SetFocus(true);
        EXPECT_TRUE(WaitFor([&] { return browser.EvaluateJavascript(focused) == "true"; })) << id;
        WindowOf(id)->SetFocus(false);
        EXPECT_TRUE(WaitFor([&] { return browser.EvaluateJavascript(focused) == "false"; })) << id;
    }
}

TEST_F(ElementWindowsTest, WindowsGoWithTheirDocument)
{
    ASSERT_TRUE(Load(kElementsPage));
    ASSERT_TRUE(WaitFor([&] { return WindowOf("inner") != nullptr && WindowOf("clip") != nullptr; }));
    // Replacing the frame's srcdoc drops only the windows of the frame's old document; the top
    // page's windows stay.
    browser.EvaluateJavascript("document.getElementById('frame').srcdoc='<p>no elements</p>'");
    EXPECT_TRUE(WaitFor([&] { return WindowOf("inner") == nullptr; })) << "a frame's document went";
    EXPECT_NE(WindowOf("clip"), nullptr);

    server.Route("/other.html", {200, "text/html", "<html><body>nothing embedded</body></html>"});
    ASSERT_TRUE(LoadPage(browser, server.Url("/other.html")));
    // Loading another page drops every window, not only those of the elements that were removed.
    EXPECT_TRUE(KestuWindowManager::GetInstance()->GetWindows().empty());
}

// The page's web process ends (as it is ended when a page script is stuck):
// its elements go with it, and come back with the page.
TEST_F(ElementWindowsTest, WindowsGoWithThePagesProcessAndComeBackWithThePage)
{
    ASSERT_TRUE(Load(kElementsPage));
    ASSERT_TRUE(WaitFor([&] { return WindowOf("inner") != nullptr && WindowOf("clip") != nullptr; }));
    // Ends the web process directly; the windows must all go without the page reporting them
    // removed.
    webkit_web_view_terminate_web_process(OSGK::Impl::ObjectFromHandle<OSGK::Impl::Browser>(browser.GetObject())->View());
    EXPECT_TRUE(WaitFor([] { return KestuWindowManager::GetInstance()->GetWindows().empty(); }));

    // Reloading reports the elements afresh, including the EMBED inside the frame, at their former
    // places.
    browser.Reload();
    EXPECT_TRUE(WaitForGeometry("clip", 10, 20, 320, 180));
    EXPECT_TRUE(WaitForGeometry("inner", 605, 306, 50, 40));
}

// The page records the pointer events its element gets, at the element's
// own coordinates.
const char* kPointerPage = R"HTML(<html><body style="margin:0">
<video id="target" style="position:absolute;left:100px;top:50px;width:320px;height:180px;background:#345"></video>
<script>
window.seen = [];
var target = document.getElementById('target');
['mousemove', 'mousedown', 'mouseup', 'click'].forEach(function (type) {
  target.addEventListener(type, function (e) { window.seen.push(type + ' ' + e.offsetX + ' ' + e.offsetY); });
});
</script></body></html>)HTML";

TEST_F(ElementWindowsTest, PointerInputReachesTheElementAtThePointGiven)
{
    ASSERT_TRUE(Load(kPointerPage));
    ASSERT_TRUE(WaitForGeometry("target", 100, 50, 320, 180));
    KestuWindow* window = WindowOf("target");

    // The point is given in the window's own coordinates; the element sits at (100, 50) in the
    // page, yet the page sees offset (10, 20), so no page offset is added or dropped on the way.
    window->MouseClick(10, 20);
    ASSERT_TRUE(WaitFor([&] { return browser.EvaluateJavascript("window.seen.indexOf('click 10 20') >= 0") == "true"; }));
    EXPECT_EQ(browser.EvaluateJavascript("window.seen.slice(-3).join()"), "mousedown 10 20,mouseup 10 20,click 10 20");

    // Clearing the list makes the later motion count cover only the press, move and release that
    // follow.
    browser.EvaluateJavascript("window.seen = []");
    window->MouseDown(30, 40);
    window->MouseMove(35, 45);
    window->MouseUp(50, 60);
    ASSERT_TRUE(WaitFor([&] { return browser.EvaluateJavascript("window.seen.indexOf('mouseup 50 60') >= 0") == "true"; }));
    EXPECT_EQ(browser.EvaluateJavascript("window.seen.filter(function(s){return s.indexOf('mousemove')==0;}).length"),
              "0")
        << "no motion between a press and its release";
}

// Pixel words: 0xAARRGGBB.
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kBlue = 0xFF0000FF;

const char* kRepaintPage = R"HTML(<html><body style="margin:0;background:white">
<iframe id="shown" style="position:absolute;left:50px;top:40px;width:200px;height:100px;border:0"
  srcdoc="<body style='margin:0;background:rgb(255,0,0)'></body>"></iframe>
<div id="elsewhere" style="position:absolute;left:800px;top:400px;width:50px;height:50px;background:green"></div>
</body></html>)HTML";

TEST_F(ElementWindowsTest, ARepaintedElementOnViewIsCapturedAloneIntoItsWindow)
{
    ASSERT_TRUE(Load(kRepaintPage));
    ASSERT_TRUE(WaitForGeometry("shown", 50, 40, 200, 100));
    KestuWindow* window = WindowOf("shown");
    // Settling and then forgetting drops the pictures from loading, so the empty check below sees
    // only what this invalidation caused.
    Settle();
    ForgetCaptures();
    window->InvalidateWidget();
    window->UpdateWidget();
    Settle();
    EXPECT_TRUE(CapturesOf(window).empty()) << "an element nobody shows is not captured";

    // Once active, the window takes the whole element: (199, 99) is the last pixel of the 200 by
    // 100 frame, so both corners must be red.
    window->SetActive(true);
    ASSERT_TRUE(WaitFor([&] { return window->GetPixel(5, 5) == kRed && window->GetPixel(199, 99) == kRed; }))
        << "shown, the element is taken whole";

    browser.EvaluateJavascript(
        "document.getElementById('shown').contentDocument.body.style.background='rgb(0,0,255)'");
    EXPECT_TRUE(WaitFor([&] { return window->GetPixel(5, 5) == kBlue && window->GetPixel(199, 99) == kBlue; }))
        << "the engine's repaint of the element reached its window";
    // Each capture must lie inside the element's 200 by 100 area, in the window's own coordinates.
    for (const Capture& capture : CapturesOf(window)) {
        EXPECT_GE(capture.x, 0);
        EXPECT_GE(capture.y, 0);
        EXPECT_LE(capture.x + capture.width, 200);
        EXPECT_LE(capture.y + capture.height, 100);
    }

    // After settling and forgetting again, a change to a DIV far from the frame must add no
    // capture to this window.
    Settle();
    ForgetCaptures();
    browser.EvaluateJavascript("document.getElementById('elsewhere').style.background='yellow'");
    Settle();
    EXPECT_TRUE(CapturesOf(window).empty()) << "a repaint elsewhere on the page takes nothing of the element";
}

// Notes each announcement of a window, as the control script hears of it,
// and whether the engine was handing over a page message at the time.
class AnnouncementRecorder : public IKestuWindowsListener {
public:
    // Keeps the view's user content manager, the object page messages arrive on;
    // g_signal_get_invocation_hint is non-null only while a signal emission on it is in progress.
    explicit AnnouncementRecorder(OSGK::Browser& browser)
        : messages(webkit_web_view_get_user_content_manager(
              OSGK::Impl::ObjectFromHandle<OSGK::Impl::Browser>(browser.GetObject())->View()))
    {
        // Only one listener is kept; the destructor clears it with nullptr, so the recorder must
        // not outlive the test that made it.
        KestuWindowManager::GetInstance()->RegisterListener(this);
    }
    ~AnnouncementRecorder() override { KestuWindowManager::GetInstance()->RegisterListener(nullptr); }

    void PreCreateWindow(KestuWindow*) override { Note(); }
    void NewWindow(KestuWindow*) override { Note(); }

    int announced = 0;
    int insideEngine = 0;

private:
    // Counts every announcement, and also those made while a signal emission on the content
    // manager is in progress, which means inside the engine's message handling.
    void Note()
    {
        ++announced;
        if (g_signal_get_invocation_hint(messages))
            ++insideEngine;
    }

    WebKitUserContentManager* messages;
};

TEST_F(ElementWindowsTest, WindowsAreAnnouncedFromTheMainLoopNotFromInsideTheEngine)
{
    AnnouncementRecorder recorder(browser);
    ASSERT_TRUE(Load(kElementsPage));
    for (const char* id : {"clip", "sourced", "movie", "plugin", "frame", "inner", "hidden"})
        ASSERT_TRUE(WaitFor([&] { return WindowOf(id) != nullptr; })) << id;
    // Seven elements, each announced by both PreCreateWindow and NewWindow, give at least 14.
    EXPECT_GE(recorder.announced, 14) << "each window is announced before it is made and once it is made";
    EXPECT_EQ(recorder.insideEngine, 0);
}

// The script that hears of a window being made may run page queries, which
// iterate the main loop; the page may drop the element meanwhile.
class RemovingListener : public IKestuWindowsListener {
public:
    explicit RemovingListener(OSGK::Browser& browser) : browser(browser)
    {
        KestuWindowManager::GetInstance()->RegisterListener(this);
    }
    ~RemovingListener() override { KestuWindowManager::GetInstance()->RegisterListener(nullptr); }

    // Acts only once, and only for the element with id "first": it removes that element and then
    // waits, which runs the main loop while the window is still being made.
    void PreCreateWindow(KestuWindow* window) override
    {
        if (tried || window->GetAttribute("id") != "first")
            return;
        tried = true;
        browser.EvaluateJavascript("document.getElementById('first').remove()");
        // letGo records whether the window dropped its widget before the wait gave up.
        letGo = WaitFor([&] { return window->GetWidget() == nullptr; });
    }

    bool tried = false;
    bool letGo = false;

private:
    OSGK::Browser& browser;
};

TEST_F(ElementWindowsTest, AnElementThatGoesWhileItsWindowIsMadeLeavesNoWindow)
{
    RemovingListener listener(browser);
    ASSERT_TRUE(Load("<html><body style='margin:0'><embed id='first' src='f.swf' "
                     "style='position:absolute;left:10px;top:10px;width:100px;height:80px'></body></html>"));
    ASSERT_TRUE(WaitFor([&] { return listener.tried; }));
    EXPECT_TRUE(listener.letGo) << "the window let go of its element while it was being made";

    // A second element added later must still get its window, and a count of exactly one shows the
    // first element left none behind.
    browser.EvaluateJavascript("var e=document.createElement('embed');e.id='second';document.body.appendChild(e)");
    ASSERT_TRUE(WaitFor([&] { return WindowOf("second") != nullptr; }));
    EXPECT_EQ(KestuWindowManager::GetInstance()->GetWindows().size(), 1u) << "only the second element has a window";
}

} // namespace
