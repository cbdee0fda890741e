// SPDX-License-Identifier: LGPL-2.1-or-later
#include "BaseObject.h"
#include "Browser.h"
#include "EngineTestSupport.h"
#include "LocalHttpServer.h"

#include <gtest/gtest.h>

using namespace EngineTest;

namespace {

class ProcessEndRecorder : public LoadRecorder {
public:
    void OnPageProcessEnded() override { ++processEnds; }
    int processEnds = 0;
};

// The page's web process ends (here as it is ended for a stuck script): the
// owner hears of it, and a reload brings the page back in a new process.
TEST(PageProcess, TheEndOfThePagesProcessIsReportedAndAReloadBringsThePageBack)
{
    LocalHttpServer server;
    server.Route("/page.html", {200, "text/html", "<html><body>page</body></html>"});
    OSGK::Browser browser(SharedEmbedding(), 320, 200);
    ProcessEndRecorder recorder;
    browser.RegisterBrowserEventsCallback(&recorder);
    browser.Navigate(server.Url("/page.html").c_str());
    ASSERT_TRUE(WaitFor([&] { return recorder.documentsLoaded == 1; }));
    EXPECT_EQ(browser.EvaluateJavascript("document.body.textContent"), "page");

    webkit_web_view_terminate_web_process(OSGK::Impl::ObjectFromHandle<OSGK::Impl::Browser>(browser.GetObject())->View());
    ASSERT_TRUE(WaitFor([&] { return recorder.processEnds == 1; }));
    EXPECT_EQ(browser.EvaluateJavascript("document.body.textContent"), "");

    browser.Reload();
    ASSERT_TRUE(WaitFor([&] { return recorder.documentsLoaded == 2; }));
    EXPECT_EQ(browser.EvaluateJavascript("document.body.textContent"), "page");
    browser.RegisterBrowserEventsCallback(nullptr);
}

} // namespace
