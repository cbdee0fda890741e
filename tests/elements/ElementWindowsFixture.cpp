#include "ElementWindowsFixture.h"

#include "KestuWindowManager.h"
#include "PluginImageCopy.h"
#include "osgk/ElementImages.h"

using namespace EngineTest;

namespace {

std::vector<ElementWindowsTest::Capture>& Captures()
{
    static std::vector<ElementWindowsTest::Capture> captures;
    return captures;
}

void RecordAndCopy(KestuWindow* window, const PluginImage& image, const DrawnRect& drawn)
{
    Captures().push_back({window, drawn.xdest, drawn.ydest, drawn.width, drawn.height});
    CopyPluginImage(window, image, drawn);
}

} // namespace

void ElementWindowsTest::SetUpTestSuite()
{
    SharedEmbedding();
    KestuWindow* page = new KestuWindow();
    page->Create(0, 0, kWidth, kHeight);
    KestuWindowManager::GetInstance()->SetMainWindow(page);
    OSGK::SetElementImageSink(RecordAndCopy);
}

void ElementWindowsTest::TearDown()
{
    ForgetCaptures();
}

bool ElementWindowsTest::Load(const std::string& html)
{
    server.Serve("/page.html", {200, "text/html", html});
    return LoadPage(browser, server.Url("/page.html"));
}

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
