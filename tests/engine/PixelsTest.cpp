// SPDX-License-Identifier: LGPL-2.1-or-later
#include "EngineTestSupport.h"
#include "LocalHttpServer.h"

#include <gtest/gtest.h>

using namespace EngineTest;

namespace {

// These match the browser's size. kWidth is also the pitch passed to PixelAt, so each row is
// kWidth * 4 bytes.
constexpr int kWidth = 320;
constexpr int kHeight = 200;
// B, G, R, A in memory: one native word 0xAARRGGBB.
constexpr uint32_t kRed = 0xFFFF0000;
// The alpha and blue bytes are 0xFF. Stored low byte first, blue lands in byte 0, as the byte
// checks in the first test confirm.
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kGreen = 0xFF00FF00;

// The body is red with no margin. The blue box covers x 100 to 139 and y 50 to 79, from left 100 +
// width 40 and top 50 + height 30.
const char* kColourPage =
    "<html><body style='margin:0;background:rgb(255,0,0)'>"
    "<div id='box' style='position:absolute;left:100px;top:50px;width:40px;height:30px;"
    "background:rgb(0,0,255)'></div></body></html>";

class PixelsTest : public ::testing::Test {
protected:
    // SetUp waits until (110, 60), inside the box, is blue, so every test starts with the page
    // fully painted.
    void SetUp() override
    {
        server.Route("/colours.html", {200, "text/html", kColourPage});
        ASSERT_TRUE(LoadPage(browser, server.Url("/colours.html")));
        ASSERT_TRUE(WaitForPixel(browser, kWidth, 110, 60, kBlue));
    }

    // A script round trip: the page has answered everything sent before.
    void Settle() { browser.EvaluateJavascript("0"); }

    LocalHttpServer server;
    OSGK::Browser browser{SharedEmbedding(), kWidth, kHeight};
};

TEST_F(PixelsTest, KnownContentGivesKnownPixelsInBgraWithPitchOfWidthTimesFour)
{
    const unsigned char* data = browser.LockData();
    EXPECT_EQ(kRed, PixelAt(data, kWidth, 5, 5));
    EXPECT_EQ(kBlue, PixelAt(data, kWidth, 100, 50));
    // (139, 79) is the box's last pixel. The next line's (140, 80) is the first pixel past both
    // edges and must be red.
    EXPECT_EQ(kBlue, PixelAt(data, kWidth, 139, 79));
    EXPECT_EQ(kRed, PixelAt(data, kWidth, 140, 80));
    EXPECT_EQ(kRed, PixelAt(data, kWidth, kWidth - 1, kHeight - 1));
    // Byte order of one pixel: blue, green, red, alpha.
    const unsigned char* blue = data + (50 * kWidth + 100) * 4;
    // The byte offset here is (50 * 320 + 100) * 4 = 64400.
    EXPECT_EQ(255, blue[0]);
    EXPECT_EQ(0, blue[1]);
    EXPECT_EQ(0, blue[2]);
    EXPECT_EQ(255, blue[3]);
    browser.UnlockData(data);
}

TEST_F(PixelsTest, DirtyOnlyAfterThePageChanged)
{
    // Each lock and unlock takes in what is pending. The two settles let any paint already on its
    // way arrive, and the second lock takes that in as well, so the browser can then be clean.
    browser.UnlockData(browser.LockData());
    Settle();
    Settle();
    browser.UnlockData(browser.LockData());
    Settle();
    EXPECT_FALSE(browser.IsDirty());

    browser.EvaluateJavascript("document.getElementById('box').style.background='rgb(0,255,0)'");
    ASSERT_TRUE(WaitFor([&] { return browser.IsDirty(); }));
    int dirty = 0;
    // The C call reports, through its out parameter, whether the buffer was dirty when it was
    // locked.
    const unsigned char* data = osgk_browser_lock_data(browser.GetObject(), &dirty);
    EXPECT_TRUE(dirty);
    browser.UnlockData(data);
    // Only after the unlock may the repaint put green into the box.
    EXPECT_TRUE(WaitForPixel(browser, kWidth, 110, 60, kGreen));
}

TEST_F(PixelsTest, InvalidateMakesTheBrowserDirty)
{
    // A lock and unlock first clears any dirtiness from the initial paint, so the later true can
    // come only from Invalidate.
    browser.UnlockData(browser.LockData());
    EXPECT_FALSE(browser.IsDirty());
    browser.Invalidate();
    EXPECT_TRUE(browser.IsDirty());
}

TEST_F(PixelsTest, TwoLocksWithoutPaintShareABufferAndNeedTwoUnlocks)
{
    const unsigned char* first = browser.LockData();
    browser.EvaluateJavascript("document.getElementById('box').style.background='rgb(0,255,0)'");
    ASSERT_TRUE(WaitFor([&] { return browser.IsDirty(); }));
    // A lock taken while another is held returns the same buffer unrepainted, so the box still
    // reads blue although the page has changed.
    const unsigned char* second = browser.LockData();
    EXPECT_EQ(first, second);
    // Still locked: the second lock did not repaint.
    EXPECT_EQ(kBlue, PixelAt(second, kWidth, 110, 60));
    browser.UnlockData(second);
    const unsigned char* third = browser.LockData();
    EXPECT_EQ(first, third);
    EXPECT_EQ(kBlue, PixelAt(third, kWidth, 110, 60));
    browser.UnlockData(third);
    // Locks are counted: green appears only after this last of the three unlocks.
    browser.UnlockData(first);
    EXPECT_TRUE(WaitForPixel(browser, kWidth, 110, 60, kGreen));
}

TEST_F(PixelsTest, ResizeGivesANewBufferWhileTheLockedOneStaysReadable)
{
    // The buffer locked before the resize keeps the old size and contents, readable at the old
    // pitch, while the next lock gets a separate buffer for the new size.
    const unsigned char* before = browser.LockData();
    browser.Resize(kWidth * 2, kHeight * 2);
    const unsigned char* after = browser.LockData();
    EXPECT_NE(before, after);
    EXPECT_EQ(kRed, PixelAt(before, kWidth, 5, 5));
    EXPECT_EQ(kBlue, PixelAt(before, kWidth, 110, 60));
    browser.UnlockData(after);
    browser.UnlockData(before);

    // Here the pitch is the new width, 640, and (639, 399) is the new bottom-right corner. The
    // page's inner size then reports 640 by 400.
    EXPECT_TRUE(WaitForPixel(browser, kWidth * 2, kWidth * 2 - 1, kHeight * 2 - 1, kRed));
    EXPECT_EQ("400", browser.EvaluateJavascript("window.innerHeight"));
    EXPECT_EQ("640", browser.EvaluateJavascript("window.innerWidth"));
}

} // namespace
