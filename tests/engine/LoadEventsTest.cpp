// SPDX-License-Identifier: LGPL-2.1-or-later
#include "EngineTestSupport.h"
#include "LocalHttpServer.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace EngineTest;

namespace {

// Each test gets its own server. The page loads a script with a route and an image without one,
// and the image is expected to come back 404.
class LoadEventsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.Route("/page.html", {200, "text/html",
                                    "<html><head><script src='/script.js'></script></head>"
                                    "<body><img src='/missing.png'></body></html>"});
        server.Route("/script.js", {200, "text/javascript", "var loaded = 1;"});
        server.Route("/gone.html", {404, "text/html", "<html><body>gone</body></html>"});
        browser.RegisterBrowserEventsCallback(&recorder);
    }

    // Counts from before the navigation, so a load that finished earlier cannot satisfy the wait.
    bool LoadAndWait(const std::string& url)
    {
        int before = recorder.documentsLoaded;
        browser.Navigate(url.c_str());
        return WaitFor([&] { return recorder.documentsLoaded > before; });
    }

    // Answers events.size() when the event is absent. An ordering check alone therefore passes if
    // the later event is missing, and the separate checks against size() cover that.
    size_t IndexOf(const std::string& event) const
    {
        auto found = std::find(recorder.events.begin(), recorder.events.end(), event);
        return static_cast<size_t>(found - recorder.events.begin());
    }

    LocalHttpServer server;
    LoadRecorder recorder;
    OSGK::Browser browser{SharedEmbedding(), 320, 200};
};

TEST_F(LoadEventsTest, DocumentAndSubresourcesReportInOrderWithTheirStatuses)
{
    ASSERT_TRUE(LoadAndWait(server.Url("/page.html")));
    const auto& events = recorder.events;
    std::string script = server.Url("/script.js");
    std::string image = server.Url("/missing.png");

    ASSERT_FALSE(events.empty());
    EXPECT_EQ("DocumentLoading", events.front());
    EXPECT_EQ("DocumentLoaded", events.back());
    EXPECT_LT(IndexOf("URLLoading " + script), IndexOf("URLLoaded " + script + " 200"));
    EXPECT_LT(IndexOf("URLLoading " + image), IndexOf("URLLoaded " + image + " 404"));
    EXPECT_LT(IndexOf("URLLoaded " + image + " 404"), events.size());
    // The document itself is reported as its resources are.
    EXPECT_LT(IndexOf("URLLoading " + server.Url("/page.html")), IndexOf("URLLoaded " + server.Url("/page.html") + " 200"));
    EXPECT_LT(IndexOf("URLLoaded " + server.Url("/page.html") + " 200"), events.size());
    // A document that loads with 200 raises no PageLoadError, even when one of its resources
    // answers 404.
    EXPECT_EQ(events.end(), std::find_if(events.begin(), events.end(), [](const std::string& event) {
                  return event.rfind("PageLoadError", 0) == 0;
              }));
}

TEST_F(LoadEventsTest, ADocumentAnswering404IsAPageLoadError)
{
    ASSERT_TRUE(LoadAndWait(server.Url("/gone.html")));
    std::vector<std::string> expected = {"DocumentLoading", "PageLoadError 404", "DocumentLoaded"};
    EXPECT_EQ(expected, recorder.DocumentEvents());
}

TEST_F(LoadEventsTest, ADocumentThatCannotBeReachedStillFinishes)
{
    std::string unreachable;
    {
        // The server is destroyed at the end of this block, so nothing answers at its address
        // anymore.
        LocalHttpServer closed;
        unreachable = closed.Url("/page.html");
    }
    ASSERT_TRUE(LoadAndWait(unreachable));
    // An unreachable document still starts and finishes, but reports no PageLoadError.
    std::vector<std::string> expected = {"DocumentLoading", "DocumentLoaded"};
    EXPECT_EQ(expected, recorder.DocumentEvents());
}

TEST_F(LoadEventsTest, AboutAddressesReportNothing)
{
    ASSERT_TRUE(LoadAndWait(server.Url("/page.html")));
    // Only the about:blank navigation is checked, so the events of the earlier load are cleared.
    recorder.events.clear();
    browser.Navigate("about:blank");
    ASSERT_TRUE(WaitFor([&] { return browser.GetCurrentURL() == "about:blank"; }));
    browser.EvaluateJavascript("0");
    EXPECT_TRUE(recorder.events.empty());
}

TEST_F(LoadEventsTest, CurrentUrlFollowsNavigation)
{
    // A new browser reports about:blank before any navigation.
    EXPECT_EQ("about:blank", browser.GetCurrentURL());
    ASSERT_TRUE(LoadAndWait(server.Url("/page.html")));
    EXPECT_EQ(server.Url("/page.html"), browser.GetCurrentURL());
    ASSERT_TRUE(LoadAndWait(server.Url("/gone.html")));
    // A reload keeps the current address even after a 404 load. documentsLoaded is read only after
    // the reload has been asked for.
    browser.Reload();
    int loaded = recorder.documentsLoaded;
    EXPECT_TRUE(WaitFor([&] { return recorder.documentsLoaded > loaded; }));
    EXPECT_EQ(server.Url("/gone.html"), browser.GetCurrentURL());
}

} // namespace
