// SPDX-License-Identifier: LGPL-2.1-or-later
// A page's full screen and its other layouts of the player: the picture
// follows the chosen video's box. Each page shows a small inline player on a
// yellow page; the control script clicks the page's own button, which puts
// the player in full screen (the Fullscreen API on the player's container,
// on the VIDEO, the VIDEO's own call), in a full-window layout the page makes
// itself, in a larger theatre layout or in an upright one (a phone's); later
// it has the page leave that mode again. The host must get the new picture
// size and the whole video at that size, with nothing of the page around it
// and nothing of the old layout in it, and the inline picture back.

#include "ClipFrames.h"
#include "ClipSite.h"
#include "FrameHost.h"

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>

namespace {

struct Layout {
    const char* name;
    // The page's script: enter() is the button's, leave() the control
    // script's way back.
    const char* script;
    // The picture in that layout.
    int width;
    int height;
    // The page sees itself in full screen (fullscreenElement, fullscreenchange).
    bool fullScreen;
};

void PrintTo(const Layout& layout, std::ostream* out)
{
    *out << layout.name;
}

// The button lies below the player, at (100, 600), 200 x 60; it is yellow as
// the page, so no colour but the video's belongs in the picture. The
// player's red control bar lies over the bottom of the video, as a player
// library's does.
std::string LayoutPage(const Layout& layout)
{
    return std::string(R"HTML(<html><head><style>
body { margin: 0; background: rgb(255,255,0); overflow: hidden }
#player { position: absolute; left: 100px; top: 80px; width: 640px; height: 360px; background: black }
#player video { display: block; width: 100%; height: 100% }
#player.full { position: fixed; left: 0; top: 0; width: 100vw; height: 100vh; z-index: 10 }
#player.theatre { left: 0; top: 0; width: 960px; height: 540px }
#player.upright { left: 900px; top: 40px; width: 360px; height: 640px }
#bar { position: absolute; left: 0; bottom: 0; width: 100%; height: 24px; background: rgb(255,0,0) }
#enter { position: absolute; left: 100px; top: 600px; width: 200px; height: 60px; border: 0;
         background: rgb(255,255,0) }
</style></head><body>
<div id="player"><video src="moving.webm" autoplay muted loop></video><div id="bar"></div></div>
<button id="enter" onclick="enter()">Full screen</button>
<script>
var player = document.getElementById('player');
var video = document.querySelector('video');
var changes = 0;
document.addEventListener('fullscreenchange', function () { changes++; });
document.addEventListener('fullscreenerror', function () { changes += 100; });
)HTML") + layout.script +
           "\n</script></body></html>";
}

const Layout kLayouts[] = {
    {"ContainerFullScreen",
     "function enter() { player.requestFullscreen(); }\n"
     "function leave() { document.exitFullscreen(); }",
     1280, 720, true},
    {"VideoFullScreen",
     "function enter() { video.requestFullscreen(); }\n"
     "function leave() { document.exitFullscreen(); }",
     1280, 720, true},
    {"VideoEnterFullscreenCall",
     "function enter() { video.webkitEnterFullscreen(); }\n"
     "function leave() { video.webkitExitFullscreen(); }",
     1280, 720, true},
    {"PageMadeFullWindow",
     "function enter() { player.classList.add('full'); }\n"
     "function leave() { player.classList.remove('full'); }",
     1280, 720, false},
    {"TheatreMode",
     "function enter() { player.classList.add('theatre'); }\n"
     "function leave() { player.classList.remove('theatre'); }",
     960, 540, false},
    {"UprightLayout",
     "function enter() { player.classList.add('upright'); }\n"
     "function leave() { player.classList.remove('upright'); }",
     360, 640, false},
};

// Extension 1 clicks the page's button, 2 has the page leave its mode, 3
// tells the host, as play time 200 + the page's fullscreenchange events
// (+ 10 while it has a full-screen element, + 100 for each refusal, + 1000
// while the page does not paint the video: its frames still come from the
// media pipeline), what the page saw.
const std::string kControlScript = std::string(kReportUnpainted) +
                                   "kestu.onActivateExt = function (step) {\n"
                                   // A viewer presses the button again when the
                                   // page refused the first press (see
                                   // DEVELOPERS.md on the user activation).
                                   "  if (step == 1) {\n"
                                   "    browser.click(200, 630);\n"
                                   "    var again = setInterval(function () {\n"
                                   "      if (browser.execute('changes') >= 100 && !Number(browser.execute('document.fullscreenElement ? 1 : 0'))) {\n"
                                   "        browser.execute('changes = 0');\n"
                                   "        browser.click(200, 630);\n"
                                   "      } else { clearInterval(again); }\n"
                                   "    }, 500);\n"
                                   "  }\n"
                                   "  if (step == 2) browser.execute('leave()');\n"
                                   "  if (step == 3) kestu.notifyCurrentTime(200 + Number(browser.execute(\n"
                                   "      'changes + (document.fullscreenElement ? 10 : 0) +'\n"
                                   "      + '(getComputedStyle(video).visibility == \\'hidden\\' ? 1000 : 0)')));\n"
                                   "};\n";

// Frames of width x height until the clip has filled them with enough
// distinct pictures; the frames of that size with the page's yellow in
// them are counted, those with the control bar where it lay in the inline
// layout (its rows 336-359), and whether the ball was seen beyond the inline
// player's 640 x 360 (the whole video scaled up, not its top-left part).
struct LayoutWatch {
    size_t pictures = 0;
    int withPage = 0;
    int withInlineBar = 0;
    bool ballBeyondInline = false;
};

LayoutWatch WatchTheLayout(FrameHost& host, int width, int height)
{
    LayoutWatch watch;
    std::set<uint64_t> pictures;
    host.WaitForFrame(
        [&](const HostFrame& frame) {
            if (frame.width != width || frame.height != height)
                return false;
            if (HasPageYellow(frame)) {
                ++watch.withPage;
                return false;
            }
            if (height > 360 && Near(frame.Pixel(320, 348), 0xFFFF0000, 48))
                ++watch.withInlineBar;
            for (int y = 0; y < height && !watch.ballBeyondInline && width > 640; y += 4)
                for (int x = y < 380 ? 660 : 0; x < width; x += 4)
                    if (Near(frame.Pixel(x, y), 0xFFFFFFFF, 32)) {
                        watch.ballBeyondInline = true;
                        break;
                    }
            if (LooksLikeTheClip(frame, 0, 0, width, height))
                pictures.insert(AreaHash(frame, 0, 0, width, height));
            return pictures.size() >= kDistinctPictures && (watch.ballBeyondInline || width <= 640);
        },
        kFramePatience);
    watch.pictures = pictures.size();
    return watch;
}

class FullScreen : public ::testing::TestWithParam<Layout> {
protected:
    // The call, heard after those waited for before.
    bool WaitForNext(const std::string& call)
    {
        return host.Listener()
            .WaitForNext(call, kFramePatience, [this] { FlashUpdate(host.Client(), 100000); })
            .has_value();
    }

    ClipSite site;
    FrameHost host;
};

TEST_P(FullScreen, ThePictureFollowsTheVideoIntoTheLayoutAndBack)
{
    const Layout& layout = GetParam();
    ASSERT_TRUE(site.Serving() && host.Open(site.PlayerParameters(LayoutPage(layout), kControlScript)));
    ASSERT_TRUE(WaitForNext("OnConfigChange 640 360")) << "the inline video is chosen";
    ASSERT_TRUE(WaitForNext("OnPlayTime 55")) << "the page stops painting the video";

    FlashActivateExt(host.Client(), 1);
    const std::string entered = "OnConfigChange " + std::to_string(layout.width) + " " + std::to_string(layout.height);
    ASSERT_TRUE(WaitForNext(entered)) << "the picture takes the layout's size";
    const LayoutWatch inLayout = WatchTheLayout(host, layout.width, layout.height);
    EXPECT_GE(inLayout.pictures, kDistinctPictures) << "the clip moves in the layout's picture";
    if (layout.width > 640)
        EXPECT_TRUE(inLayout.ballBeyondInline) << "the whole video at the layout's size";
    EXPECT_EQ(inLayout.withPage, 0) << "nothing of the page in the layout's picture";
    EXPECT_EQ(inLayout.withInlineBar, 0) << "nothing of the inline layout in the layout's picture";
    FlashActivateExt(host.Client(), 3);
    EXPECT_TRUE(WaitForNext(layout.fullScreen ? "OnPlayTime 1211" : "OnPlayTime 1200"))
        << "the page's own view of full screen, the video still taken from the media pipeline";

    FlashActivateExt(host.Client(), 2);
    ASSERT_TRUE(WaitForNext("OnConfigChange 640 360")) << "the inline picture again";
    const LayoutWatch inline_ = WatchTheLayout(host, 640, 360);
    EXPECT_GE(inline_.pictures, kDistinctPictures) << "the clip moves in the inline picture";
    EXPECT_EQ(inline_.withPage, 0) << "nothing of the page in the inline picture";
    FlashActivateExt(host.Client(), 3);
    EXPECT_TRUE(WaitForNext(layout.fullScreen ? "OnPlayTime 1202" : "OnPlayTime 1200"))
        << "the page has left full screen, the video still taken from the media pipeline";
}

// The view is the page's screen: a page may size its full-screen layout
// from it.
TEST_F(FullScreen, ThePagesScreenIsTheView)
{
    const std::string askScreen = std::string(kReportUnpainted) +
                                  "kestu.onActivateExt = function () {\n"
                                  "  kestu.notifyCurrentTime(Number(browser.execute(\n"
                                  "      'screen.width * 10000 + screen.height')));\n"
                                  "  kestu.notifyCurrentTime(Number(browser.execute(\n"
                                  "      'screen.availWidth * 10000 + screen.availHeight')));\n"
                                  "};\n";
    ASSERT_TRUE(site.Serving() && host.Open(site.PlayerParameters(LayoutPage(kLayouts[0]), askScreen)));
    ASSERT_TRUE(WaitForNext("OnConfigChange 640 360")) << "the inline video is chosen";
    FlashActivateExt(host.Client(), 1);
    EXPECT_TRUE(WaitForNext("OnPlayTime 12800720")) << "the screen is 1280 x 720";
    EXPECT_TRUE(WaitForNext("OnPlayTime 12800720")) << "all of it is available";
}

// In render-browser mode the picture is the view: the page's full screen
// is the picture as the page draws it, its size unchanged.
TEST_F(FullScreen, InRenderBrowserModeTheViewShowsThePagesFullScreen)
{
    const std::string renderBrowser = kControlScript + "kestu.renderBrowser = true;\n"
                                                       "kestu.autoChoosePlayer = false;\n"
                                                       "kestu.browserFps = 30;\n";
    ASSERT_TRUE(site.Serving() && host.Open(site.PlayerParameters(LayoutPage(kLayouts[0]), renderBrowser)));
    ASSERT_TRUE(WaitForNext("OnConfigChange 1280 720")) << "the view is the picture";
    ASSERT_TRUE(host.WaitForFrame(HasPageYellow, kFramePatience)) << "the page in its inline layout";
    FlashActivateExt(host.Client(), 1);
    ASSERT_TRUE(host.WaitForFrame([](const HostFrame& frame) { return !HasPageYellow(frame); }, kFramePatience))
        << "the player covers the view";
    const LayoutWatch full = WatchTheLayout(host, 1280, 720);
    EXPECT_GE(full.pictures, kDistinctPictures) << "the clip moves over the whole view";
    EXPECT_TRUE(full.ballBeyondInline) << "the whole video at the view's size";
    EXPECT_EQ(full.withPage, 0) << "nothing of the page once the player covers the view";
    FlashActivateExt(host.Client(), 2);
    EXPECT_TRUE(host.WaitForFrame(HasPageYellow, kFramePatience)) << "the inline layout again";
    EXPECT_EQ(ConfigCalls(host).size(), 1u) << "the picture's size never changed";
}

INSTANTIATE_TEST_SUITE_P(Layouts, FullScreen, ::testing::ValuesIn(kLayouts),
                         [](const ::testing::TestParamInfo<Layout>& info) { return std::string(info.param.name); });

} // namespace
