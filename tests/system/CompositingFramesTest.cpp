// In compositing mode the host shows the X window whose id the frame
// buffer carries: that window of the chosen video shows the clip moving.

#include "ClipFrames.h"
#include "ClipSite.h"
#include "FrameHost.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>

// After gtest: Xlib's macros (None, Bool) would rename its names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xcomposite.h>

namespace {

const char* kVideoPage = R"HTML(<html><body style="margin:0;background:rgb(255,255,0)">
<video src="moving.webm" autoplay muted loop
  style="position:absolute;left:100px;top:50px;width:640px;height:360px"></video>
</body></html>)HTML";

// The client takes compositing mode from its environment when it is made,
// the player from the environment it is started with.
struct CompositingEnvironment {
    CompositingEnvironment() { setenv("KESTU_USE_XCOMPOSITE", "1", 1); }
    ~CompositingEnvironment() { unsetenv("KESTU_USE_XCOMPOSITE"); }
};

// The window's picture as the compositing host gets it: from the window's
// off-screen pixmap. An empty frame when the window cannot be read.
HostFrame ReadWindow(Display* display, Window window)
{
    HostFrame frame;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.width <= 0 || attributes.height <= 0)
        return frame;
    const Pixmap pixmap = XCompositeNameWindowPixmap(display, window);
    XImage* image = XGetImage(display, pixmap, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    XFreePixmap(display, pixmap);
    if (!image)
        return frame;
    frame.width = attributes.width;
    frame.height = attributes.height;
    frame.pitch = frame.width * 4;
    frame.pixels.resize(static_cast<size_t>(frame.pitch) * frame.height);
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const uint32_t word = 0xFF000000u | static_cast<uint32_t>(XGetPixel(image, x, y));
            std::memcpy(frame.pixels.data() + static_cast<size_t>(y) * frame.pitch + x * 4, &word, 4);
        }
    XDestroyImage(image);
    return frame;
}

TEST(CompositingFrames, TheShownWindowShowsTheClipMoving)
{
    const CompositingEnvironment compositing;
    ClipSite site;
    site.Add("control.js", "kestu.preloader = '';\n");
    FrameHost host;
    ASSERT_TRUE(site.Serving() && host.Open({{"src", site.Add("page.html", kVideoPage)},
                                             {"width", "1280"},
                                             {"height", "720"},
                                             {"ks-jsactions", site.FileUrl("control.js")}}));
    ASSERT_TRUE(host.WaitForCall("config 640 360", kFramePatience)) << "the video is chosen";

    std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr), XCloseDisplay);
    ASSERT_TRUE(display);
    int event = 0, error = 0;
    ASSERT_TRUE(XCompositeQueryExtension(display.get(), &event, &error)) << "the display composites";

    std::set<uint64_t> pictures;
    int yellow = 0;
    Window redirected = 0;
    // The image the client hands out is the window's id, not pixels: the
    // host's frames are not read.
    const auto deadline = std::chrono::steady_clock::now() + kFramePatience;
    auto readOnce = [&]() {
            FlashLockImage(host.Client());
            const Window window = static_cast<Window>(reinterpret_cast<uintptr_t>(FlashGetImage(host.Client())));
            FlashUnlockImage(host.Client());
            if (!window)
                return false;
            if (window != redirected) {
                XCompositeRedirectWindow(display.get(), window, CompositeRedirectAutomatic);
                redirected = window;
            }
            const HostFrame shown = ReadWindow(display.get(), window);
            if (shown.width != 640 || shown.height != 360)
                return false;
            if (HasPageYellow(shown))
                ++yellow;
            else if (LooksLikeTheClip(shown, 0, 0, 640, 360))
                pictures.insert(AreaHash(shown, 0, 0, 640, 360));
            return pictures.size() >= kDistinctPictures;
    };
    while (std::chrono::steady_clock::now() < deadline) {
        FlashUpdate(host.Client(), 20000);
        if (readOnce())
            break;
    }
    EXPECT_GE(pictures.size(), kDistinctPictures) << "the window shows the clip moving";
    EXPECT_EQ(yellow, 0) << "and nothing of the page";
}

} // namespace
