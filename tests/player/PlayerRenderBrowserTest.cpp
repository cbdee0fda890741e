// SPDX-License-Identifier: LGPL-2.1-or-later
// Render-browser mode in the real player: the page itself is the picture.
#include "PagePlayer.h"

#include <gtest/gtest.h>

namespace {

// A blue square of 100 × 100 at the corner of a red page.
const char kSquarePage[] = "<html><body style='margin:0;background:rgb(255,0,0)'>"
                           "<div style='position:absolute;left:0;top:0;width:100px;height:100px;"
                           "background:rgb(0,0,255)'></div></body></html>";

constexpr int kFrameWidth = 1280;
constexpr uint32_t kRgb = 0xFFFFFF;
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kBlue = 0x0000FF;

struct ResizeCase {
    int width, height;
};

// The control script resizes the page (browser.resize) while the host's
// picture keeps its size: the page fills the picture from its corner, cut
// or with black beside and below it, and a row of the page is a row of the
// picture (a different page width neither skews the picture nor reads past
// the page's buffer).
TEST(PlayerRenderBrowser, APageResizedByTheScriptIsShownFromItsCornerAtThePicturesSize)
{
    for (const ResizeCase c : {ResizeCase{640, 360}, ResizeCase{1600, 900}}) {
        LocalHttpServer server;
        server.Route("/page.html", Page(kSquarePage));
        PagePlayer player(server, "kestu.enableLog(true);\n"
                                  "kestu.preloader = '';\n"
                                  "kestu.renderBrowser = true;\n"
                                  "kestu.onDocumentLoaded = function () {\n"
                                  "  browser.resize(" + std::to_string(c.width) + ", " + std::to_string(c.height) +
                                      ");\n"
                                  "  kestu.log('resized');\n"
                                  "};\n");
        PlayerHost& host = player.Host();
        ASSERT_TRUE(player.WaitForLog("resized", 60s)) << c.width;
        const struct {
            int x, y;
            uint32_t colour;
        } expected[] = {
            {10, 50, kBlue},
            {10, 110, kRed},
            {700, 10, c.width > 700 ? kRed : 0},
            {10, 400, c.height > 400 ? kRed : 0},
            {1279, 719, c.width >= 1280 && c.height >= 720 ? kRed : 0},
        };
        EXPECT_TRUE(WaitUntil(
            [&] {
                host.Send("PING");
                for (const auto& point : expected)
                    if ((host.Pixel(point.x, point.y, kFrameWidth) & kRgb) != point.colour)
                        return false;
                return true;
            },
            60s))
            << c.width << " x " << c.height;
        int status = 0;
        EXPECT_FALSE(host.WaitForExit(std::chrono::milliseconds(0), &status)) << "the player is still running";
    }
}

} // namespace
