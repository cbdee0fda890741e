// SPDX-License-Identifier: LGPL-2.1-or-later
// Players as pages build them today, played through flashclient: a player
// written as a custom element (its VIDEO in a shadow root) and a poster that
// makes its VIDEO when clicked, each beside an advertisement slot that
// passes the size rules and comes first in the page. The host is told the
// video's size and gets the clip alone, never the advertisement.

#include "ClipFrames.h"
#include "ClipSite.h"
#include "FrameHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The advertisement's pixel word (0xAARRGGBB).
constexpr uint32_t kAdvertRed = 0xFFFF0000;

constexpr int kVideoWidth = 640;
constexpr int kVideoHeight = 360;

// A 300 x 250 slot (ratio 1.2) with a source: a candidate for the choice.
const char* kAdvertSlotPage = "<html><body style='margin:0;background:rgb(255,0,0)'>Sponsored</body></html>";

// The advertisement is an OBJECT; the player keeps its VIDEO in an open
// shadow root.
const char* kWebComponentPage = R"HTML(<html><body style="margin:0;overflow:hidden;background:rgb(255,255,0)">
<object data="advert.swf" type="application/x-shockwave-flash"
  style="position:absolute;left:960px;top:40px;width:300px;height:250px;background:rgb(255,0,0)"></object>
<clip-player style="position:absolute;left:40px;top:40px"></clip-player>
<script>
customElements.define('clip-player', class extends HTMLElement {
  connectedCallback() {
    if (!this.shadowRoot)
      this.attachShadow({mode: 'open'}).innerHTML =
        "<video src='moving.webm' autoplay muted loop style='display:block;width:640px;height:360px'></video>";
  }
});
</script></body></html>)HTML";

// The advertisement is an IFRAME; the poster becomes the VIDEO when clicked.
const char* kFacadePage = R"HTML(<html><body style="margin:0;overflow:hidden;background:rgb(255,255,0)">
<iframe src="advert.html" style="position:absolute;left:960px;top:40px;width:300px;height:250px;border:0"></iframe>
<div id="poster" style="position:absolute;left:40px;top:40px;width:640px;height:360px;background:rgb(0,0,255)"></div>
<script>
document.getElementById('poster').addEventListener('click', function () {
  var video = document.createElement('video');
  video.src = 'moving.webm';
  video.autoplay = video.muted = video.loop = true;
  video.style.cssText = 'position:absolute;left:40px;top:40px;width:640px;height:360px';
  this.replaceWith(video);
});
</script></body></html>)HTML";

// The video alone: chosen as soon as the rules allow.
const char* kVideoPage = R"HTML(<html><body style="margin:0;background:rgb(255,255,0)">
<video src="moving.webm" autoplay muted loop style="position:absolute;left:40px;top:40px;width:640px;height:360px">
</video></body></html>)HTML";

const char* kWithoutPreloader = "kestu.preloader = '';\n";
// A site's script clicks the poster once the page has loaded.
const char* kClickThePoster = "kestu.preloader = '';\n"
                              "kestu.onDocumentLoaded = function () { browser.click(360, 220); };\n";

bool HasAdvertColour(const HostFrame& frame)
{
    for (int y = 0; y < frame.height; y += 2)
        for (int x = 0; x < frame.width; x += 2)
            if (Near(frame.Pixel(x, y), kAdvertRed, 48))
                return true;
    return false;
}

class PagePlayers : public ::testing::Test {
protected:
    bool Open(const char* page, const std::string& controlScript)
    {
        site.Add("advert.html", kAdvertSlotPage);
        return site.Serving() && host.Open(site.PlayerParameters(page, controlScript));
    }

    // The video's size reaches the host, no other size comes after it, and
    // the frames from then on are the moving clip, never the advertisement.
    // (A VIDEO made by a click may show the page behind it until its first
    // picture is decoded.)
    void ExpectTheClipAlone()
    {
        ASSERT_TRUE(host.WaitForCall("OnConfigChange 640 360", kFramePatience)) << "the video's size reaches the host";
        const ClipWatch watch = WatchTheClip(host, kVideoWidth, kVideoHeight, HasAdvertColour);
        EXPECT_GE(watch.pictures, kDistinctPictures) << "of " << watch.frames << " frames: the clip moves";
        EXPECT_EQ(watch.marked, 0) << "no advertisement's colour in the video's frames";
        EXPECT_EQ(watch.foreign, 0) << "every frame after the choice has the video's size";
        EXPECT_EQ(ConfigCalls(host).back(), "OnConfigChange 640 360") << "the video stays the picture";
    }

    ClipSite site;
    FrameHost host;
};

TEST_F(PagePlayers, AVideoInAShadowRootIsChosenOverTheAdvertisement)
{
    ASSERT_TRUE(Open(kWebComponentPage, kWithoutPreloader));
    ExpectTheClipAlone();
    EXPECT_EQ(ConfigCalls(host), std::vector<std::string>({"OnConfigChange 1280 720", "OnConfigChange 640 360"}))
        << "both are in the page from the start: the advertisement is never chosen";
}

// The advertisement may be shown until the VIDEO comes: when the page takes
// longer than the settle time to make it after the click.
TEST_F(PagePlayers, TheVideoAPosterMakesWhenClickedIsChosenOverTheAdvertisement)
{
    ASSERT_TRUE(Open(kFacadePage, kClickThePoster));
    ExpectTheClipAlone();
}

// The script's sentinel comes 1.5 s after the page has loaded, before the
// first 2 s tick of the verify timer: the video's size reaches the host
// before it, as soon as the page's elements have settled.
TEST_F(PagePlayers, TheFirstChoiceDoesNotWaitForTheVerifyTimer)
{
    const std::string sentinel = "kestu.onDocumentLoaded = function () {\n"
                                 "  setTimeout(function () { kestu.notifyCurrentTime(77); }, 1500);\n"
                                 "};\n";
    ASSERT_TRUE(Open(kVideoPage, kWithoutPreloader + sentinel));
    ASSERT_TRUE(host.WaitForCall("OnPlayTime 77", kFramePatience)) << "the sentinel";
    const std::vector<std::string> calls = host.Listener().Lines();
    const auto chosen = std::find(calls.begin(), calls.end(), "OnConfigChange 640 360");
    EXPECT_LT(chosen - calls.begin(), std::find(calls.begin(), calls.end(), "OnPlayTime 77") - calls.begin())
        << "the video's size came before the sentinel";
}

} // namespace
