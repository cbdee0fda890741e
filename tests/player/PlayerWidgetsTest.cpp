// SPDX-License-Identifier: LGPL-2.1-or-later
// A control script's widget objects over the real page elements of the real
// player: what the script reads of them, where its clicks land, and how
// often it hears of each.
#include "PagePlayer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

// The page records each click on its elements with the point in the
// element where it landed.
const char kPage[] = R"HTML(<html><body style="margin:0">
<video id="clip" src="clip.webm" data-kind="main"
  style="position:absolute;left:100px;top:50px;width:320px;height:180px;background:#345">
  <source src="alternative.webm" type="video/webm"></video>
<object id="movie" data="movie.swf" type="application/x-shockwave-flash"
  style="position:absolute;left:500px;top:60px;width:200px;height:100px;background:#543">
  <param name="FlashVars" value="autoplay=1"></object>
<script>
window.clicks = [];
['clip', 'movie'].forEach(function (id) {
  document.getElementById(id).addEventListener('click', function (e) {
    window.clicks.push(id + ' ' + e.offsetX + ' ' + e.offsetY);
  });
});
</script></body></html>)HTML";

// Logs every new window as the script sees it; once both are there, clicks
// each at a point of its own, moves one, and logs the page's record of the
// clicks and the moved window's new place.
const char kWidgetScript[] = R"js(
kestu.enableLog(true);
kestu.preloader = '';
kestu.autoChoosePlayer = false;
var widgets = {};
kestu.onNewWindow = function (w) {
  var id = w.getAttribute('id');
  kestu.log('new ' + id + ' ' + w.getTagName() + ' src=' + w.getAttribute('src') + ' type=' + w.getAttribute('type') +
            ' kind=' + w.getAttribute('DATA-KIND') + ' vars=' + w.getAttribute('flashvars') +
            ' has-data=' + w.hasAttribute('data'));
  widgets[id] = w;
};
function whenReady(ready, then) {
  if (ready())
    then();
  else
    setTimeout(function () { whenReady(ready, then); }, 100);
}
kestu.onDocumentLoaded = function () {
  whenReady(function () { return widgets.clip && widgets.movie; }, function () {
    widgets.clip.click(30, 40);
    widgets.movie.click(7, 9);
    whenReady(function () { return browser.execute('window.clicks.length') == '2'; }, function () {
      kestu.log('clicks ' + browser.execute('window.clicks.join()'));
      browser.execute("document.getElementById('movie').style.left = '540px'");
      whenReady(function () { return widgets.movie.actualX == 540; }, function () {
        kestu.log('movie moved');
      });
    });
  });
};
)js";

TEST(PlayerWidgets, TheScriptReadsClicksAndHearsOnceOfEachPageElement)
{
    LocalHttpServer server;
    server.Route("/page.html", Page(kPage));
    PlayerOptions options;
    options.standIn = false;
    PagePlayer player(server, kWidgetScript, options);

    EXPECT_TRUE(player.WaitForLog("new clip VIDEO src=clip.webm type=video/webm kind=main vars= has-data=false"));
    EXPECT_TRUE(player.WaitForLog(
        "new movie OBJECT src= type=application/x-shockwave-flash kind= vars=autoplay=1 has-data=true"));
    EXPECT_TRUE(player.WaitForLog("clicks clip 30 40,movie 7 9")) << "each click landed at its point of its element";
    ASSERT_TRUE(player.WaitForLog("movie moved"));
    EXPECT_EQ(player.CountLog(
                  "new movie OBJECT src= type=application/x-shockwave-flash kind= vars=autoplay=1 has-data=true"),
              1)
        << "a moved element is the same window";
    EXPECT_EQ(player.CountLog("new clip VIDEO src=clip.webm type=video/webm kind=main vars= has-data=false"), 1);
}

// A page's element of 20000 x 20000 pixels gets a window no larger than the
// frame buffer can show, so the player's memory stays what it was; an
// element of a normal size beside it still reaches the frame.
const char kHugeElementPage[] = R"HTML(<html><body style="margin:0">
<video id="normal" style="position:absolute;left:0;top:0;width:320px;height:180px;background:rgb(0,0,255)"></video>
<video id="huge" style="position:absolute;left:0;top:200px;width:20000px;height:20000px;background:rgb(255,0,0)">
</video></body></html>)HTML";

const char kShowTheNormalElement[] = R"js(
kestu.enableLog(true);
kestu.preloader = '';
kestu.autoChoosePlayer = false;
var widgets = {};
kestu.onNewWindow = function (w) {
  widgets[w.getAttribute('id')] = w;
  if (widgets.normal && widgets.huge)
    setTimeout(function () {
      kestu.log('both windows');
      kestu.notifyConfigChange(320, 180);
      widgets.normal.setActive();
    }, 0);
};
)js";

// The resident memory of a process in MiB, from its /proc status.
long ResidentMiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6)) / 1024;
    return -1;
}

TEST(PlayerWidgets, AHugeElementDoesNotSizeThePlayersMemory)
{
    LocalHttpServer server;
    server.Route("/page.html", Page(kHugeElementPage));
    PlayerOptions options;
    options.standIn = false;
    PagePlayer player(server, kShowTheNormalElement, options);
    PlayerHost& host = player.Host();

    ASSERT_TRUE(player.WaitForLog("both windows", 60s));
    const long resident = ResidentMiB(host.Pid());
    EXPECT_GT(resident, 0);
    EXPECT_LT(resident, 800) << "MiB resident; a window of the element's size alone takes 1526";
    EXPECT_TRUE(player.WaitForDiagnostic("window of 20000 x 20000 taken as"));

    ASSERT_TRUE(player.WaitForEvent("CONFIG 320 180"));
    EXPECT_TRUE(WaitUntil(
        [&] {
            host.Send("PING");
            return (host.Pixel(10, 10, 320) & 0xFFFFFF) == 0x0000FF && (host.Pixel(310, 170, 320) & 0xFFFFFF) == 0x0000FF;
        },
        kPatience))
        << "the normal element is shown";
}

// The page reports its elements at its load event, so the control script
// finds them when it hears of the load, however soon that is.
TEST(PlayerWidgets, TheScriptHearsOfTheLoadWithThePagesElementsKnown)
{
    LocalHttpServer server;
    server.Route("/page.html", Page(kPage));
    PagePlayer player(server, "kestu.enableLog(true);\n"
                              "kestu.preloader = '';\n"
                              "kestu.autoChoosePlayer = false;\n"
                              "kestu.onDocumentLoaded = function () {\n"
                              "  kestu.log('widgets ' + kestu.getWidgets().map(function (w) {\n"
                              "    return w.getAttribute('id'); }).sort().join());\n"
                              "};\n");
    ASSERT_TRUE(player.WaitForLog("widgets clip,movie"));
}

} // namespace
