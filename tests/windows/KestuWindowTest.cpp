// SPDX-License-Identifier: LGPL-2.1-or-later
#include "WindowTestFixture.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

using Window = WindowTest;

// The crop set on the registry applies to windows made after it: width loses left plus right (640
// - 10 - 30 = 600) and height loses top plus bottom (480 - 20 - 40 = 420), while the original
// width and the pitch (640 pixels of 4 bytes = 2560) keep the uncropped size.
TEST_F(Window, NewWindowsTakeTheDefaultCrop)
{
    // Made first, so it becomes the main window and the window under test is a listed one.
    Make(0, 0, 1280, 720);
    registry->SetDefaultCrop(10, 20, 30, 40);
    KestuWindow* window = Make(0, 0, 640, 480);
    int left, top, right, bottom;
    window->GetCrop(left, top, right, bottom);
    EXPECT_EQ((std::vector<int>{left, top, right, bottom}), (std::vector<int>{10, 20, 30, 40}));
    EXPECT_EQ(window->GetWidth(), 640 - 40);
    EXPECT_EQ(window->GetHeight(), 480 - 60);
    EXPECT_EQ(window->GetOriginalWidth(), 640);
    EXPECT_EQ(window->GetPitch(), 640 * 4);
}

TEST_F(Window, PixelsOutsideTheImageOrOfAWindowOffThePageReadAsZero)
{
    Make(0, 0, 1280, 720);
    KestuWindow* window = Make(0, 0, 4, 3);
    const uint32_t block[] = {1, 2, 3, 4, 5, 6};
    // The 3 by 2 block fills columns 1 to 3 of rows 1 and 2 row by row, so (3,1) reads 3, (1,2)
    // reads 4 and (3,2) reads 6.
    ASSERT_TRUE(window->SubImage(1, 1, 3, 2, block));
    struct Case {
        int column, row;
        uint32_t pixel;
    } cases[] = {{1, 1, 1}, {3, 1, 3}, {1, 2, 4}, {3, 2, 6}, {0, 0, 0}, {-1, 1, 0}, {4, 1, 0}, {1, 3, 0}, {1, -1, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(window->GetPixel(c.column, c.row), c.pixel) << c.column << "," << c.row;

    // From column 2, three columns would reach column 4 of a 4-wide image, and from row 2, two
    // rows would reach row 3 of a 3-high one.
    EXPECT_FALSE(window->SubImage(2, 2, 3, 2, block)) << "a block reaching outside the image is refused";
    EXPECT_FALSE(window->SubImage(0, 0, 0, 2, block));
    // The size stays 4 by 3 but x becomes -1, which puts the window partly off the page; a pixel
    // inside the image then reads zero.
    window->Resize(-1, 0, 4, 3);
    EXPECT_EQ(window->GetPixel(1, 1), 0u);
    // A window that was never created reads zero at any position.
    EXPECT_EQ(KestuWindow().GetPixel(0, 0), 0u) << "no buffer before Create";
}

TEST_F(Window, OnlyARealResizeReplacesTheImage)
{
    Make(0, 0, 1280, 720);
    KestuWindow* window = Make(0, 0, 640, 480);
    const uint32_t pixel = 0xff00ff;
    ASSERT_TRUE(window->SubImage(0, 0, 1, 1, &pixel));

    // Same position and size, so the pixel written above must still be there.
    window->Resize(0, 0, 640, 480);
    EXPECT_EQ(window->GetPixel(0, 0), pixel) << "same geometry: buffer and pixels kept";

    // Zero width and height keep the 640 by 480 size, as the next check shows, but the move still
    // leaves an image whose pixels read zero.
    window->Resize(100, 50, 0, 0);
    EXPECT_EQ((std::vector<int>{window->GetX(), window->GetY(), window->GetOriginalWidth(), window->GetOriginalHeight()}),
              (std::vector<int>{100, 50, 640, 480}));
    EXPECT_NE(window->GetBuffer(), nullptr) << "a moved window still has an image to draw into";
    EXPECT_EQ(window->GetPixel(0, 0), 0u);

    // The two-argument form changes only the size, so x stays 100.
    window->Resize(320, 200);
    EXPECT_EQ(window->GetOriginalWidth(), 320);
    EXPECT_EQ(window->GetX(), 100);

    // Kept in the fixture's list so that TearDown frees it. It is never created through Make, and
    // resizing it is what creates it and puts it at the end of the registry's list.
    KestuWindow* later = windows.emplace_back(new KestuWindow()).get();
    later->Resize(1, 2, 30, 40);
    EXPECT_TRUE(later->IsCreated()) << "resizing a window not yet created creates it";
    EXPECT_EQ(registry->GetWindows().back(), later);
}

TEST_F(Window, PointerEventsFollowThePressRules)
{
    Make(0, 0, 1280, 720);
    RecordingWidget widget;
    KestuWindow* window = Make(30, 40, 320, 240, &widget);

    // The click arrives as motion, then a release, then a press and a release at the same point.
    // The registry's mouse position is the point plus the window's origin: 30 + 5 = 35 and 40 + 5
    // = 45.
    window->MouseClick(5, 5);
    EXPECT_EQ(widget.calls, (std::vector<std::string>{"motion 5 5", "release 5 5", "press 5 5", "release 5 5"}));
    EXPECT_EQ(registry->GetMouseX(), 35);
    EXPECT_EQ(registry->GetMouseY(), 45);

    widget.calls.clear();
    // Each press is preceded by a release at its own point. The move to (2,2) falls between a
    // press and its release and is dropped, and the last move gives 30 + 4 = 34.
    window->MouseDown(1, 1);
    window->MouseMove(2, 2);
    window->MouseUp(3, 3);
    window->MouseMove(4, 4);
    EXPECT_EQ(widget.calls, (std::vector<std::string>{"release 1 1", "press 1 1", "release 3 3", "motion 4 4"}))
        << "no motion between a press and its release";
    EXPECT_EQ(registry->GetMouseX(), 34);

    RecordingWidget unseen;
    // Constructed without Create, so it is never registered and has no native window.
    KestuWindow notCreated(&unseen);
    notCreated.MouseClick(1, 1);
    EXPECT_TRUE(unseen.calls.empty()) << "a window not created has no X window to address";
}

TEST_F(Window, TheElementAnswersForTheWindow)
{
    Make(0, 0, 1280, 720);
    RecordingWidget untyped;
    // The MIME type comes from the widget's "type" attribute and reads "unknown" when that is
    // empty. Activating the window asks the widget to invalidate the window's own rectangle (7, 8,
    // 90, 60), and the z order is the widget's z value of 4.
    KestuWindow* window = Make(7, 8, 90, 60, &untyped);
    EXPECT_TRUE(window->UpdateWidget());
    EXPECT_EQ(window->GetMimeType(), "unknown");
    window->SetActive(true);
    EXPECT_EQ(untyped.calls, (std::vector<std::string>{"update", "invalidate 7 8 90 60"}));
    EXPECT_EQ(window->GetTagName(), "OBJECT");
    EXPECT_EQ(window->GetZOrder(), 4);
    window->KeyDown(13);
    window->KeyUp(13);
    EXPECT_EQ(untyped.calls.back(), "key-up 13");

    RecordingWidget typed;
    typed.type = "video/webm";
    KestuWindow* video = Make(0, 0, 10, 10, &typed);
    video->UpdateWidget();
    EXPECT_EQ(video->GetMimeType(), "video/webm");

    // Without a widget, UpdateWidget fails and every element query answers empty, false or zero.
    KestuWindow* bare = Make(0, 0, 10, 10);
    EXPECT_FALSE(bare->UpdateWidget());
    EXPECT_EQ(bare->GetMimeType(), "");
    EXPECT_EQ(bare->GetTagName(), "");
    EXPECT_EQ(bare->GetAttribute("src"), "");
    EXPECT_FALSE(bare->HasAttribute("src"));
    EXPECT_FALSE(bare->IsVisible());
    EXPECT_EQ(bare->GetZOrder(), 0);
}

TEST_F(Window, NewPixelsWakeTheDirtySignalOnlyForAWindowOnView)
{
    Make(0, 0, 1280, 720);
    KestuWindow* window = Make(0, 0, 10, 10);
    // The window's own flag is always set, but the registry is signalled only for an active window
    // or when the registry renders in place. Clearing the flag gives no signal.
    window->SetDirty(true);
    EXPECT_TRUE(window->IsDirty());
    // A zero wait returns at once and clears the signal, so each check sees only what the step
    // just before it gave.
    EXPECT_FALSE(registry->WaitForDirty(0));

    window->SetActive(true);
    window->SetDirty(true);
    EXPECT_TRUE(registry->WaitForDirty(0));

    window->SetActive(false);
    registry->SetRenderInPlace(true);
    window->SetDirty(true);
    EXPECT_TRUE(registry->WaitForDirty(0));
    window->SetDirty(false);
    EXPECT_FALSE(registry->WaitForDirty(0));
}

// How many of the buffer's whole pages are resident.
size_t ResidentPages(const KestuWindow* window)
{
    // Rounds the buffer's start up and its end down to page boundaries, so only whole pages are
    // counted. With 4096-byte pages, a buffer at 0x1010 of 0x3000 bytes gives start 0x2000 and end
    // 0x4000, so 2 pages. mincore sets the low bit of each byte for a resident page, and a failed
    // call counts as no pages.
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t begin = reinterpret_cast<uintptr_t>(window->GetBuffer());
    const uintptr_t start = (begin + page - 1) & ~(page - 1);
    const uintptr_t end = (begin + static_cast<uintptr_t>(window->GetPitch()) * window->GetOriginalHeight()) & ~(page - 1);
    std::vector<unsigned char> resident((end - start) / page);
    if (mincore(reinterpret_cast<void*>(start), end - start, resident.data()) != 0)
        return 0;
    return static_cast<size_t>(std::count_if(resident.begin(), resident.end(), [](unsigned char r) { return r & 1; }));
}

// A window that stops being shown gives its picture's memory back; shown
// again, it takes new pictures as before.
TEST_F(Window, AWindowTakenOffViewGivesItsPictureMemoryBack)
{
    Make(0, 0, 1280, 720);
    RecordingWidget element;
    KestuWindow* window = Make(0, 0, 640, 360, &element);
    // 640 by 360 pixels of 4 bytes is 921600 bytes, 225 pages of 4096, so a full write should
    // leave more than 200 of them resident.
    const std::vector<uint32_t> picture(640 * 360, 0xff2040);
    window->SetActive(true);
    ASSERT_TRUE(window->SubImage(0, 0, 640, 360, picture.data()));
    const size_t shown = ResidentPages(window);
    EXPECT_GT(shown, 200u);

    // Going inactive must drop below a tenth of those pages and leave the pixels reading zero.
    // Activating again, a new full write is accepted and reads back.
    window->SetActive(false);
    EXPECT_LT(ResidentPages(window), shown / 10);
    EXPECT_EQ(window->GetPixel(320, 180), 0u);

    window->SetActive(true);
    ASSERT_TRUE(window->SubImage(0, 0, 640, 360, picture.data()));
    EXPECT_EQ(window->GetPixel(320, 180), 0xff2040u);
}

TEST_F(Window, DestroyUnregistersAndFreesTheImage)
{
    Make(0, 0, 1280, 720);
    KestuWindow* window = Make(0, 0, 10, 10);
    EXPECT_TRUE(window->IsCreated());
    EXPECT_NE(window->GetNativePort(), 0u);
    // Destroy also clears the native port and the buffer, and removes the window from the
    // registry's list.
    window->Destroy();
    EXPECT_FALSE(window->IsCreated());
    EXPECT_EQ(window->GetBuffer(), nullptr);
    EXPECT_TRUE(registry->GetWindows().empty());
    EXPECT_EQ(window->GetNativePort(), 0u);
}

} // namespace
