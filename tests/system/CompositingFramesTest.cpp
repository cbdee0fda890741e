// SPDX-License-Identifier: LGPL-2.1-or-later
// In compositing mode the host shows the X window whose id the frame
// buffer carries: that window of the chosen video shows the clip moving.

#include "ClipFrames.h"
#include "ClipSite.h"
#include "FrameHost.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>

// After gtest: Xlib's macros (None, Bool) would rename its names.
#include "CompositedWindow.h"

namespace {

const char* kVideoPage = R"HTML(<html><body style="margin:0;background:rgb(255,255,0)">
<video src="moving.webm" autoplay muted loop
  style="position:absolute;left:100px;top:50px;width:640px;height:360px"></video>
</body></html>)HTML";

TEST(CompositingFrames, TheShownWindowShowsTheClipMoving)
{
    const CompositingEnvironment compositing;
    ClipSite site;
    FrameHost host;
    ASSERT_TRUE(site.Serving() && host.Open(site.PlayerParameters(kVideoPage, "kestu.preloader = '';\n")));
    ASSERT_TRUE(host.WaitForCall("OnConfigChange 640 360", kFramePatience)) << "the video is chosen";

    ShownWindow shown(host.Client());
    ASSERT_TRUE(shown.Ready()) << "the display composites";

    std::set<uint64_t> pictures;
    int yellow = 0;
    const auto deadline = std::chrono::steady_clock::now() + kFramePatience;
    while (std::chrono::steady_clock::now() < deadline && pictures.size() < kDistinctPictures) {
        FlashUpdate(host.Client(), 20000);
        const HostFrame window = shown.Read();
        if (window.width != 640 || window.height != 360)
            continue;
        if (HasPageYellow(window))
            ++yellow;
        else if (LooksLikeTheClip(window, 0, 0, 640, 360))
            pictures.insert(AreaHash(window, 0, 0, 640, 360));
    }
    EXPECT_GE(pictures.size(), kDistinctPictures) << "the window shows the clip moving";
    EXPECT_EQ(yellow, 0) << "and nothing of the page";
}

} // namespace
