// SPDX-License-Identifier: LGPL-2.1-or-later
// A page element as the plug-in window on view, as a host sees it through
// flashclient: its pixels are the frames, and the host's clicks reach it.
// The control script that would make the element's window active is not in
// this build: the stand-in plug-ins' "activate" plays its part.

#include "ClientRunDirectory.h"
#include "FrameHost.h"
#include "LocalHttpServer.h"
#include "PixelWords.h"
#include "PlayerHost.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The element repaints itself between red and blue until it is clicked;
// then it stays green with a white mark where the click was.
const char* kPage = R"HTML(<html><body style="margin:0;background:black">
<iframe style="position:absolute;left:40px;top:30px;width:320px;height:180px;border:0" srcdoc="
<body style='margin:0;background:rgb(255,0,0)'>
<div id='mark' style='position:absolute;width:4px;height:4px;background:white;display:none'></div>
<script>
var colours = ['rgb(255,0,0)', 'rgb(0,0,255)'], shown = 0;
var timer = setInterval(function () { shown = 1 - shown; document.body.style.background = colours[shown]; }, 150);
document.addEventListener('click', function (e) {
  clearInterval(timer);
  document.body.style.background = 'rgb(0,255,0)';
  var mark = document.getElementById('mark');
  mark.style.left = (e.clientX - 2) + 'px';
  mark.style.top = (e.clientY - 2) + 'px';
  mark.style.display = 'block';
});
</script></body>"></iframe></body></html>)HTML";

bool ElementFrame(const HostFrame& frame, uint32_t colour)
{
    return frame.width == 320 && frame.height == 180 && frame.Pixel(5, 5) == colour && frame.Pixel(319, 179) == colour;
}

TEST(ElementThroughTheClient, TheActiveElementsRepaintsAreTheFramesAndAClickReachesIt)
{
    LocalHttpServer server;
    server.Route("/page.html", {200, "text/html", kPage});
    ClientRunDirectory run(true);
    FrameHost host(run.Path());
    ASSERT_TRUE(host.Open({{"src", server.Url("/page.html")}, {"width", "640"}, {"height", "360"}}));

    const std::string activated = "standin activated IFRAME 320 180";
    ASSERT_TRUE(WaitUntil(
        [&] {
            const std::vector<std::string> lines = run.Diagnostics().Lines();
            return std::find(lines.begin(), lines.end(), activated) != lines.end() || !run.Do("activate IFRAME");
        },
        kFramePatience))
        << "the element's window appears";
    ASSERT_TRUE(run.Do("config 320 180"));

    EXPECT_TRUE(host.WaitForFrame([](const HostFrame& frame) { return ElementFrame(frame, kRed); }, kFramePatience));
    EXPECT_TRUE(host.WaitForFrame([](const HostFrame& frame) { return ElementFrame(frame, kBlue); }, kFramePatience))
        << "the element's repaints reach the host";

    FlashSendMouseClick(host.Client(), 100, 60);
    EXPECT_TRUE(host.WaitForFrame(
        [](const HostFrame& frame) {
            return ElementFrame(frame, kGreen) && frame.Pixel(100, 60) == kWhite && frame.Pixel(104, 64) == kGreen;
        },
        kFramePatience))
        << "the click reached the element where the host clicked";
}

} // namespace
