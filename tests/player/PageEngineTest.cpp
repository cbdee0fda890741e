// SPDX-License-Identifier: LGPL-2.1-or-later
// The player's page engine under a display: a browser deleted while a call
// on it waits in a nested main-loop iteration lives until the loop is back
// at its top level, and a deleted browser's web process ends with it.

#include "PageEngine.h"
#include "PageProcesses.h"
#include "PlayerHost.h"
#include "osgk/Browser.h"

#include <gtest/gtest.h>

#include <glib.h>
#include <unistd.h>

namespace {

struct DeletionDuringWait {
    PageEngine* engine;
    OSGK::Browser* browser;
    bool done = false;
};

gboolean DeleteTheBrowser(gpointer data)
{
    auto* deletion = static_cast<DeletionDuringWait*>(data);
    deletion->engine->Delete(deletion->browser);
    deletion->done = true;
    return G_SOURCE_REMOVE;
}

// Counts the handle's references without changing them.
int32_t References(OSGK_Browser* handle)
{
    osgk_addref(&handle->baseobj);
    return osgk_release(&handle->baseobj);
}

TEST(PageEngine, ABrowserDeletedDuringAPageScriptLivesUntilTheLoopIsBackAtTheTop)
{
    PageEngine engine;
    ASSERT_TRUE(engine.Start(""));
    OSGK::Browser* browser = engine.NewBrowser(320, 200);
    ASSERT_NE(browser, nullptr);
    ASSERT_EQ(browser->EvaluateJavascript("'ready'"), "ready");
    OSGK_Browser* handle = browser->GetObject();
    osgk_addref(&handle->baseobj);

    DeletionDuringWait deletion{&engine, browser};
    g_timeout_add(50, DeleteTheBrowser, &deletion);
    const std::string answer = browser->EvaluateJavascript(
        "(function(){var end=Date.now()+600;while(Date.now()<end){}return 'answered';})()");
    EXPECT_TRUE(deletion.done) << "the deletion came while the script ran";
    EXPECT_EQ(answer, "answered");
    EXPECT_EQ(References(handle), 2) << "the player's reference is kept while inside a dispatch";

    engine.CollectRetired();
    EXPECT_EQ(References(handle), 1) << "and given up at the top level";
    osgk_release(&handle->baseobj);
}

// What the player no longer shows costs nothing: the preloader's browser is
// deleted once the content is on screen, and its web process goes with it.
TEST(PageEngine, ADeletedBrowsersWebProcessEndsWhileTheOtherBrowserKeepsItsOwn)
{
    PageEngine engine;
    ASSERT_TRUE(engine.Start(""));
    OSGK::Browser* kept = engine.NewBrowser(320, 200);
    OSGK::Browser* deleted = engine.NewBrowser(320, 200);
    ASSERT_EQ(kept->EvaluateJavascript("'ready'"), "ready");
    ASSERT_EQ(deleted->EvaluateJavascript("'ready'"), "ready");
    ASSERT_EQ(PageProcessesOf(getpid()).size(), 2u) << "a web process for each browser";

    engine.Delete(deleted);
    EXPECT_TRUE(WaitUntil(
        [] {
            while (g_main_context_iteration(nullptr, FALSE)) {
            }
            return PageProcessesOf(getpid()).size() == 1;
        },
        kPatience));
    EXPECT_EQ(kept->EvaluateJavascript("'still here'"), "still here");
}

} // namespace
