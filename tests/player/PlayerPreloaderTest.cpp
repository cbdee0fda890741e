// SPDX-License-Identifier: LGPL-2.1-or-later
// The preloader page in the real player.
#include "PagePlayer.h"

#include <gtest/gtest.h>

namespace {

// A preloader size that does not fit the frame buffer is refused, and the
// preloader stops: no frame is announced for a picture that was not written.
// The page's own load and a script timer after it come after the preloader
// would have painted.
TEST(PlayerPreloader, APreloaderThatDoesNotFitStopsAndAnnouncesNoFrame)
{
    LocalHttpServer server;
    server.Route("/page.html", Page("<html><body>page</body></html>"));
    PagePlayer player(server, R"(
kestu.enableLog(true);
kestu.preloaderWidth = 4000;
kestu.preloaderHeight = 4000;
kestu.onDocumentLoaded = function () { setTimeout(function () { kestu.log('page settled'); }, 500); };
)");
    ASSERT_TRUE(player.WaitForDiagnostic("CONFIG 4000 4000 refused"));
    ASSERT_TRUE(player.WaitForLog("page settled"));
    EXPECT_EQ(player.Host().DrainFrameSignals(), 0);
    for (const std::string& line : player.Host().Diagnostics().Lines())
        EXPECT_EQ(line.find("pixels refused"), std::string::npos) << line;
}

} // namespace
