// SPDX-License-Identifier: LGPL-2.1-or-later
#include "PlayerHost.h"
#include "StandInPixels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/sem.h>
#include <unistd.h>

namespace {

// The frame set up at start-up: 640 × 360, pitch 2560.
constexpr int kFrameWidth = 640;
constexpr int kFrameHeight = 360;
constexpr uint8_t kUntouched = 0xab;

// Asks the stand-in plug-ins a question; the last word of their answer.
std::string StandInAnswer(PlayerHost& player, const std::string& question)
{
    std::string answer;
    EXPECT_TRUE(player.Do(question));
    player.Diagnostics().WaitForPrefix("standin " + question + " ", kPatience, &answer);
    return answer.substr(answer.rfind(' ') + 1);
}

class Drawhook : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(player.WaitForStart());
        std::memset(player.Pixels(), kUntouched, kFramePixelSpace);
        player.DrainFrameSignals();
    }

    uint32_t Frame(int x, int y) const { return player.Pixel(x, y, kFrameWidth); }

    bool FrameUntouched() const
    {
        const uint8_t* pixels = player.Pixels();
        for (size_t i = 0; i < kFramePixelSpace; ++i)
            if (pixels[i] != kUntouched)
                return false;
        return true;
    }

    std::string WindowPixel(const std::string& window, int column, int row)
    {
        return StandInAnswer(player, "pixel " + window + " " + std::to_string(column) + " " + std::to_string(row));
    }

    static std::string Hex(uint32_t pixel)
    {
        char text[16];
        std::snprintf(text, sizeof text, "0x%08x", pixel);
        return text;
    }

    PlayerHost player;
};

TEST_F(Drawhook, AnEmptyRectangleTouchesNothing)
{
    ASSERT_TRUE(player.Do("window shown 0 0 64 64 active"));
    ASSERT_TRUE(player.Do("draw shown 1 0 0 0 0 0 64"));
    ASSERT_TRUE(player.Do("draw shown 1 0 0 0 0 64 0"));
    EXPECT_TRUE(FrameUntouched());
    EXPECT_EQ(player.DrainFrameSignals(), 0);
    EXPECT_EQ(WindowPixel("shown", 0, 0), Hex(0));
}

TEST_F(Drawhook, DrawingIntoAWindowThatIsNotAPluginWindowIsDropped)
{
    ASSERT_TRUE(player.Do("window shown 0 0 64 64 active"));
    ASSERT_TRUE(player.Do("draw main 1 0 0 0 0 64 64"));
    EXPECT_TRUE(FrameUntouched());
    EXPECT_EQ(player.DrainFrameSignals(), 0);
}

TEST_F(Drawhook, AWindowNotOnViewKeepsItsImageToItself)
{
    ASSERT_TRUE(player.Do("window hidden 0 0 64 64"));
    ASSERT_TRUE(player.Do("draw hidden 2 0 0 0 0 64 64"));
    EXPECT_EQ(WindowPixel("hidden", 5, 6), Hex(StandInPixel(2, 5, 6)));
    EXPECT_TRUE(FrameUntouched());
    EXPECT_EQ(player.DrainFrameSignals(), 0);
}

TEST_F(Drawhook, TheActiveWindowIsCroppedIntoTheFrameAndAnnounced)
{
    ASSERT_TRUE(player.Do("window shown 0 0 320 240 active crop=10,20,0,0"));
    ASSERT_TRUE(player.Do("draw shown/child 3 0 0 0 0 320 240"));
    EXPECT_EQ(Frame(0, 0), StandInPixel(3, 10, 20)) << "the first 10 columns and 20 rows are cut away";
    EXPECT_EQ(Frame(5, 7), StandInPixel(3, 15, 27));
    EXPECT_EQ(Frame(309, 219), StandInPixel(3, 319, 239));
    EXPECT_EQ(Frame(310, 0), 0xababababu);
    EXPECT_EQ(Frame(0, 220), 0xababababu);
    EXPECT_GE(player.DrainFrameSignals(), 1);
    EXPECT_EQ(WindowPixel("shown", 0, 0), Hex(StandInPixel(3, 0, 0))) << "the window keeps the whole image";
}

TEST_F(Drawhook, InPlacePixelsLandAtTheWindowsPlaceInThePage)
{
    ASSERT_TRUE(player.Do("renderinplace 1"));
    ASSERT_TRUE(player.Do("window placed 100 50 64 32"));
    ASSERT_TRUE(player.Do("draw placed 4 0 0 0 0 64 32"));
    EXPECT_EQ(Frame(100, 50), StandInPixel(4, 0, 0));
    EXPECT_EQ(Frame(163, 81), StandInPixel(4, 63, 31));
    EXPECT_EQ(Frame(99, 50), 0xababababu);
    EXPECT_EQ(Frame(100, 49), 0xababababu);
}

TEST_F(Drawhook, RowsPastTheEndOfTheFrameAreSkipped)
{
    ASSERT_TRUE(player.Do("window tall 0 0 64 400 active"));
    ASSERT_TRUE(player.Do("draw tall 5 0 0 0 0 64 400"));
    EXPECT_EQ(Frame(0, kFrameHeight - 1), StandInPixel(5, 0, kFrameHeight - 1));
    EXPECT_EQ(Frame(0, kFrameHeight), 0xababababu);
}

TEST_F(Drawhook, ColumnsPastTheFramesWidthDoNotSpillIntoTheNextRow)
{
    ASSERT_TRUE(player.Do("window wide 0 0 700 1 active"));
    ASSERT_TRUE(player.Do("draw wide 6 0 0 0 0 700 1"));
    EXPECT_EQ(Frame(kFrameWidth - 1, 0), StandInPixel(6, kFrameWidth - 1, 0));
    EXPECT_EQ(Frame(0, 1), 0xababababu);
}

TEST_F(Drawhook, AWindowOffThePageNeverReachesTheFrame)
{
    ASSERT_TRUE(player.Do("window off -10 0 64 64 active"));
    ASSERT_TRUE(player.Do("draw off 7 0 0 0 0 64 64"));
    EXPECT_TRUE(FrameUntouched());
    EXPECT_EQ(player.DrainFrameSignals(), 0);
}

// A rectangle reaching outside the window's image, or outside the drawn
// image, is clipped to both.
TEST_F(Drawhook, TheWindowCopyIsClippedToItsImage)
{
    ASSERT_TRUE(player.Do("window small 0 0 32 32"));
    ASSERT_TRUE(player.Do("draw small 8 0 0 16 -8 64 64"));
    EXPECT_EQ(WindowPixel("small", 16, 0), Hex(StandInPixel(8, 0, 8)));
    EXPECT_EQ(WindowPixel("small", 31, 31), Hex(StandInPixel(8, 15, 39)));
    EXPECT_EQ(WindowPixel("small", 15, 0), Hex(0));

    ASSERT_TRUE(player.Do("draw small 9 0 0 0 0 32 32 8 8"));
    EXPECT_EQ(WindowPixel("small", 7, 7), Hex(StandInPixel(9, 7, 7)));
    EXPECT_EQ(WindowPixel("small", 8, 7), Hex(0)) << "beyond the 8 × 8 image nothing is read";
    EXPECT_EQ(WindowPixel("small", 16, 8), Hex(StandInPixel(8, 0, 16)));
}

// The builds of the interposer and what each does around the frame copy.
struct Build {
    const char* name;
    const char* library;
    bool locks;       // takes the frame lock and releases it
    bool announces;   // posts one frame signal
    bool leavesDirty; // the window's dirty flag after the call
};

const Build kBuilds[] = {
    {"full", KESTU_TEST_DRAWHOOK_FULL, true, true, true},
    {"region-lock", KESTU_TEST_DRAWHOOK_REGION_LOCK, true, true, false},
    {"lock-free", KESTU_TEST_DRAWHOOK_LOCK_FREE, false, false, true},
};

// A window drawn in place in the page reaches the frame without being
// active, and with nothing active the render loop composes nothing: only the
// drawing touches the frame lock and the frame-signal queue.
void ShowWindowInPlace(PlayerHost& player, const std::string& options)
{
    ASSERT_TRUE(player.Do("renderinplace 1"));
    ASSERT_TRUE(player.Do("window placed 100 50 64 32" + options));
}

// The drawing runs to its end on the player's main thread before the
// stand-in reports it done, so what is checked after that is all it did.
TEST(DrawhookBuilds, EachBuildLocksAnnouncesAndMarksTheWindowAsItSays)
{
    for (const Build& build : kBuilds) {
        SCOPED_TRACE(build.name);
        PlayerOptions options;
        options.drawhook = build.library;
        PlayerHost player(options);
        ASSERT_TRUE(player.WaitForStart());
        // The window starts with the dirty flag the build must change.
        ShowWindowInPlace(player, build.leavesDirty ? "" : " dirty");
        ASSERT_TRUE(frame_semaphore::Lock(player.SemaphoreId(), 1000));
        ASSERT_TRUE(frame_semaphore::Unlock(player.SemaphoreId()));
        player.DrainFrameSignals();

        ASSERT_TRUE(player.Do("draw placed 4 0 0 0 0 64 32"));
        EXPECT_EQ(player.Pixel(100, 50, kFrameWidth), StandInPixel(4, 0, 0)) << "every build copies into the frame";
        EXPECT_EQ(player.Pixel(163, 81, kFrameWidth), StandInPixel(4, 63, 31));
        EXPECT_EQ(semctl(player.SemaphoreId(), 0, GETPID), build.locks ? player.Pid() : getpid())
            << "the semaphore's last operation";
        EXPECT_EQ(frame_semaphore::Value(player.SemaphoreId()), 1) << "the lock is free again";
        EXPECT_EQ(player.DrainFrameSignals(), build.announces ? 1 : 0);
        EXPECT_EQ(StandInAnswer(player, "dirty placed"), build.leavesDirty ? "1" : "0");
    }
}

// A host that holds the frame past the lock's time-out: the builds that lock
// copy and announce all the same, and leave the host's lock alone.
TEST(DrawhookBuilds, ALockThatTimesOutStillCopiesAndLeavesTheHostsLock)
{
    for (const Build& build : kBuilds) {
        if (!build.locks)
            continue;
        SCOPED_TRACE(build.name);
        PlayerOptions options;
        options.drawhook = build.library;
        PlayerHost player(options);
        ASSERT_TRUE(player.WaitForStart());
        ShowWindowInPlace(player, "");
        player.DrainFrameSignals();

        ASSERT_TRUE(frame_semaphore::Lock(player.SemaphoreId(), 1000));
        EXPECT_TRUE(player.Do("draw placed 5 0 0 0 0 64 32"));
        EXPECT_EQ(player.Pixel(163, 81, kFrameWidth), StandInPixel(5, 63, 31));
        EXPECT_EQ(frame_semaphore::Value(player.SemaphoreId()), 0) << "the host still holds the frame";
        EXPECT_EQ(player.DrainFrameSignals(), 1);
        ASSERT_TRUE(frame_semaphore::Unlock(player.SemaphoreId()));
    }
}

} // namespace
