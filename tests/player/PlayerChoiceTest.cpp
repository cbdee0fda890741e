// SPDX-License-Identifier: LGPL-2.1-or-later
// The real player picks the window to show among the plug-in windows of a
// loaded page. The windows are the stand-in library's (it plays the page's
// plug-in elements, with the attributes given here).
#include "PagePlayer.h"

#include <gtest/gtest.h>

namespace {

const char kPage[] = "<html><body>a page with plug-ins</body></html>";

// The stand-in's report of the active window: "NAME WxH crop=L,T,R,B", or
// "none".
std::string ActiveWindow(PlayerHost& player)
{
    if (!player.Do("active"))
        return "(no answer)";
    const std::vector<std::string> lines = player.Diagnostics().Lines();
    for (auto line = lines.rbegin(); line != lines.rend(); ++line)
        if (line->rfind("standin active ", 0) == 0)
            return line->substr(15);
    return "(no report)";
}

// Selection runs every 2 seconds; the player's input is kept alive meanwhile.
bool WaitForActive(PlayerHost& player, const std::string& expected)
{
    return WaitUntil(
        [&] {
            player.Send("PING");
            return ActiveWindow(player) == expected;
        },
        kPatience);
}

// Of the page's windows, the first that is large, visible, shaped like a
// video and has a media source is shown: cropped with the script's default
// crop, the picture set to its cropped size, and the control script of its
// source's site looked up, its relative source made absolute first.
TEST(PlayerChoice, TheFirstWindowThatLooksLikeTheVideoIsShown)
{
    LocalHttpServer server;
    server.Route("/page.html", Page(kPage));
    server.Route("/apps/helper2/", Script("kestu.log('site script for the video');"));
    PlayerOptions options;
    options.environment.push_back({"KESTU_SCRIPT_SERVICE", server.HostAndPort()});
    PagePlayer player(server, "kestu.enableLog(true); kestu.preloader = ''; kestu.setDefaultCrop(0, 20, 0, 25);",
                      options);
    PlayerHost& host = player.Host();
    ASSERT_TRUE(host.WaitForStart());

    const char* const windows[] = {
        "window ad 0 0 300 250 hidden attr:src=http://ads.test/ad.swf",
        "window banner 0 0 728 90 attr:src=http://ads.test/banner.swf",
        "window sourceless 0 0 640 360",
        "window offpage -10 0 720 405 attr:src=http://cdn.test/clip.swf",
        "window video 0 0 720 405 attr:src=clip.swf",
        "window later 0 0 720 405 attr:src=http://cdn.test/other.swf",
    };
    for (const char* window : windows)
        ASSERT_TRUE(host.Do(window)) << window;

    EXPECT_TRUE(player.WaitForEvent("CONFIG 720 360"));
    EXPECT_EQ(ActiveWindow(host), "video 720x360 crop=0,20,0,25");
    EXPECT_TRUE(player.WaitForLog("site script for the video"));
    const std::vector<std::string> requests = server.Requests();
    const std::string lookup = "/apps/helper2/?v=4.0&u=http%3A%2F%2F127.0.0.1%3A" +
                               server.HostAndPort().substr(server.HostAndPort().find(':') + 1) + "%2Fclip.swf";
    EXPECT_NE(std::find(requests.begin(), requests.end(), lookup), requests.end()) << lookup;
}

// Told to repeat, selection goes on after a window is shown and a window
// closer to the video shape takes over; told not to change the picture's
// size, it never announces one.
TEST(PlayerChoice, RepeatedSelectionMovesToABetterWindowWithoutChangingThePictureSize)
{
    LocalHttpServer server;
    server.Route("/page.html", Page(kPage));
    PagePlayer player(server, "kestu.preloader = ''; kestu.autoChooseRepeat = true; "
                              "kestu.autoChooseChangeConfig = false;");
    PlayerHost& host = player.Host();
    ASSERT_TRUE(host.WaitForStart());

    ASSERT_TRUE(host.Do("window square 0 0 400 300 attr:src=http://cdn.test/a.swf"));
    ASSERT_TRUE(WaitForActive(host, "square 400x300 crop=0,0,0,0"));
    ASSERT_TRUE(host.Do("window wide 0 0 720 405 attr:src=http://cdn.test/b.swf"));
    EXPECT_TRUE(WaitForActive(host, "wide 720x405 crop=0,0,0,0"));

    for (const std::string& event : host.Events().Lines())
        EXPECT_TRUE(event.rfind("CONFIG ", 0) != 0 || event == "CONFIG 1280 720") << event;
}

} // namespace
