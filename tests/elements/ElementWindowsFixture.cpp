// SPDX-License-Identifier: LGPL-2.1-or-later
#include "ElementWindowsFixture.h"

#include "ElementWindows.h"
#include "KestuWindowManager.h"

using namespace EngineTest;

namespace {

// Captures are a function-local static shared by every test in the suite; TearDown clears them
// after each test, so one test's pictures never show up in the next.
std::vector<ElementWindowsTest::Capture>& Captures()
{
    static std::vector<ElementWindowsTest::Capture> captures;
    return captures;
}

// One ElementWindows for the whole process, made on first use; SetUpTestSuite registers it as the
// engine's element listener, and the sink forwards every picture to it.
ElementWindows& Windows()
{
    static ElementWindows windows;
    return windows;
}

// Records each picture that reaches a window, then hands it on.
class RecordingSink : public OSGK::ElementPictureSink {
public:
    // Only pictures for elements that have a window are recorded, but every picture is handed on
    // either way, so recording never changes what the windows receive.
    void ElementRepainted(IWindowWidget& element, const OSGK::ElementPicture& picture) override
    {
        if (KestuWindow* window = Windows().WindowOf(element))
            Captures().push_back({window, picture.x, picture.y, picture.width, picture.height});
        Windows().ElementRepainted(element, picture);
    }
};

} // namespace

// The main window is made before any page loads, as the player does, so the element windows that
// follow are never taken for the main one; the sink is static so the pointer given to the engine
// stays valid for the whole suite.
void ElementWindowsTest::SetUpTestSuite()
{
    SharedEmbedding();
    KestuWindow* page = new KestuWindow();
    page->Create(0, 0, kWidth, kHeight);
    KestuWindowManager::GetInstance()->SetMainWindow(page);
    static RecordingSink sink;
    OSGK::SetElementListener(&Windows());
    OSGK::SetElementPictureSink(&sink);
}

void ElementWindowsTest::TearDown()
{
    ForgetCaptures();
}

bool ElementWindowsTest::Load(const std::string& html)
{
    server.Route("/page.html", {200, "text/html", html});
    return LoadPage(browser, server.Url("/page.html"));
}

// Scans the manager's windows in order and returns the first whose id attribute matches, so if two
// elements share an id, the first window found wins.
KestuWindow* ElementWindowsTest::WindowOf(const std::string& id)
{
    for (KestuWindow* window : KestuWindowManager::GetInstance()->GetWindows())
        if (window->GetAttribute("id") == id)
            return window;
    return nullptr;
}

bool ElementWindowsTest::WaitForGeometry(const std::string& id, int x, int y, int width, int height)
{
    return WaitFor([&] {
        KestuWindow* window = WindowOf(id);
        return window && window->GetX() == x && window->GetY() == y && window->GetOriginalWidth() == width &&
               window->GetOriginalHeight() == height;
    });
}

// Waits for a draw, takes and releases the drawn data, then makes two script round trips to the
// page so that invalidations sent before them have arrived; if the page never becomes dirty,
// WaitFor gives up and Settle goes on anyway.
void ElementWindowsTest::Settle()
{
    WaitFor([&] { return browser.IsDirty(); });
    browser.UnlockData(browser.LockData());
    browser.EvaluateJavascript("0");
    browser.EvaluateJavascript("0");
}

std::vector<ElementWindowsTest::Capture> ElementWindowsTest::CapturesOf(KestuWindow* window)
{
    std::vector<Capture> found;
    for (const Capture& capture : Captures())
        if (capture.window == window)
            found.push_back(capture);
    return found;
}

void ElementWindowsTest::ForgetCaptures()
{
    Captures().clear();
}
