// SPDX-License-Identifier: LGPL-2.1-or-later
#include "PlayerHost.h"
#include "StandInPixels.h"
#include "TempDirectory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/sem.h>
#include <unistd.h>

namespace {

// The frame the player sets up at start-up: the preloader's size.
constexpr int kFrameWidth = 640;
// Pixel() uses the 640-pixel frame width as its row stride. So pixels beyond a smaller window's
// width are still read from the full-width frame.
constexpr int kFrameHeight = 360;

// This looks for the sequence as one contiguous run anywhere in lines, not as a scattered
// subsequence. For example, {a, b, c} is found in {x, a, b, c} but not in {a, x, b, c}. If the
// sequence is longer than lines, the loop never runs and the answer is false.
bool InOrder(const std::vector<std::string>& lines, const std::vector<std::string>& sequence)
{
    for (size_t i = 0; i + sequence.size() <= lines.size(); ++i)
        if (std::equal(sequence.begin(), sequence.end(), lines.begin() + i))
            return true;
    return false;
}

// This keeps every diagnostics line that ends in " update", from any window. A line that is
// exactly " update" is left out because of the length check.
std::vector<std::string> UpdateReports(PlayerHost& player)
{
    std::vector<std::string> updates;
    for (const std::string& line : player.Diagnostics().Lines())
        if (line.size() > 7 && line.compare(line.size() - 7, 7, " update") == 0)
            updates.push_back(line);
    return updates;
}

// Every tick repaints the windows on view in ascending Z order; a window
// partly outside the page is listed but neither repainted nor drawn.
TEST(PlayerComposition, WindowsAreRepaintedInZOrderAndNeverAtANegativePosition)
{
    PlayerHost player;
    ASSERT_TRUE(player.WaitForStart());
    // The windows are created out of Z order. So the order of the reports has to come from z= and
    // not from the order of creation.
    ASSERT_TRUE(player.Do("window five 0 0 64 64 z=5 fullscreen updates"));
    ASSERT_TRUE(player.Do("window one 0 0 64 64 z=1 fullscreen updates"));
    // This window starts at x = -10, which puts it partly outside the page.
    ASSERT_TRUE(player.Do("window offpage -10 0 64 64 z=2 fullscreen updates"));
    ASSERT_TRUE(player.Do("window three 0 0 64 64 z=3 fullscreen updates"));

    const std::vector<std::string> tick = {"standin one update", "standin three update", "standin five update"};
    // Requiring one, three and five back to back shows that a single tick repainted all three
    // windows in ascending Z order. It also shows that nothing came between them, including the
    // offpage window.
    ASSERT_TRUE(WaitUntil([&] { return InOrder(UpdateReports(player), tick); }, kPatience));
    for (const std::string& update : UpdateReports(player))
        EXPECT_NE(update, "standin offpage update");
}

// Nothing on view: the frame lock is never taken (the semaphore's last
// operation stays the host's) and no frame is announced. The sentinel is
// the control script's fifth timer pass after the drawing, which comes some
// ten of the player's ticks after it.
TEST(PlayerComposition, WithoutAWindowOnViewNothingIsLockedOrAnnounced)
{
    TempDirectory files;
    PlayerOptions options;
    options.params = {{"ks-jsactions", "file://" + files.Write("passes.js", R"js(
kestu.enableLog(true);
kestu.onPlay = function () {
  var passes = 0;
  var id = setInterval(function () {
    if (++passes < 5)
      return;
    clearInterval(id);
    kestu.log('five timer passes');
  }, 0);
};
)js")}};
    PlayerHost player(options);
    ASSERT_TRUE(player.WaitForStart());
    // The test takes and releases the frame semaphore itself, so that its own process is the last
    // one to have operated on it. The GETPID check further down then shows that the player never
    // locked the semaphore afterwards.
    ASSERT_TRUE(frame_semaphore::Lock(player.SemaphoreId(), 1000));
    ASSERT_TRUE(frame_semaphore::Unlock(player.SemaphoreId()));
    // This clears frame signals left over from start-up, so that the final count covers only what
    // happens after the hidden drawing.
    player.DrainFrameSignals();
    ASSERT_TRUE(player.Do("window hidden 0 0 64 64"));
    ASSERT_TRUE(player.Do("draw hidden 1 0 0 0 0 64 64"));

    // PLAY starts onPlay, which starts the zero-delay timer. The logged fifth pass is the point
    // where the test stops waiting.
    player.Send("PLAY");
    ASSERT_TRUE(player.Diagnostics().WaitFor(
        [](const std::string& line) { return line.find(") five timer passes") != std::string::npos; }, kPatience));
    EXPECT_EQ(semctl(player.SemaphoreId(), 0, GETPID), getpid());
    EXPECT_EQ(player.DrainFrameSignals(), 0);
    // A window identifier of 0 in the header means no tick recorded an active window.
    EXPECT_EQ(player.Header().WindowId(), 0u);
}

TEST(PlayerComposition, UnlockingTheRegionAnnouncesAFrameOnlyWhenUpdated)
{
    PlayerHost player;
    ASSERT_TRUE(player.WaitForStart());
    player.DrainFrameSignals();
    ASSERT_TRUE(player.Do("unlockregion 0"));
    EXPECT_EQ(player.DrainFrameSignals(), 0);
    // Unlocking with 0 announces nothing. Either way, the semaphore is left at 1, meaning
    // unlocked.
    EXPECT_EQ(frame_semaphore::Value(player.SemaphoreId()), 1);
    ASSERT_TRUE(player.Do("unlockregion 1"));
    EXPECT_EQ(player.DrainFrameSignals(), 1);
    EXPECT_EQ(frame_semaphore::Value(player.SemaphoreId()), 1);
}

// A host that holds the frame for longer than 2 seconds does not stop the
// player: the pixels are written without the lock, and the host's lock is
// left alone.
TEST(PlayerComposition, ALockThatTimesOutStillWrites)
{
    PlayerHost player;
    ASSERT_TRUE(player.WaitForStart());
    ASSERT_TRUE(player.Do("window shown 0 0 64 64 active"));
    // The host now holds the lock. The "draw" that follows is expected to complete anyway.
    ASSERT_TRUE(frame_semaphore::Lock(player.SemaphoreId(), 1000));
    EXPECT_TRUE(player.Do("draw shown 9 0 0 0 0 64 64"));
    EXPECT_EQ(player.Pixel(63, 63, kFrameWidth), StandInPixel(9, 63, 63));
    // A value of 0 means the host's lock is still in place after the player wrote the pixels.
    // Releasing it next keeps the player from finding it taken later.
    EXPECT_EQ(frame_semaphore::Value(player.SemaphoreId()), 0);
    ASSERT_TRUE(frame_semaphore::Unlock(player.SemaphoreId()));
}

// What a host reads after a frame signal, in either header layout.
TEST(PlayerComposition, TheHostReadsTheActiveWindowsPixelsAndIdentifier)
{
    for (const FrameHeaderLayout layout : {FrameHeaderLayout::Bits32, FrameHeaderLayout::Bits64}) {
        PlayerOptions options;
        options.layout = layout;
        PlayerHost player(options);
        ASSERT_TRUE(player.WaitForStart());
        ASSERT_TRUE(player.Do("window shown 0 0 320 240 active"));
        std::string created;
        ASSERT_TRUE(player.Diagnostics().WaitForPrefix("standin window shown xid ", kPatience, &created));
        // The X window id is the last space-separated field of the creation report.
        const uint64_t xid = std::stoull(created.substr(created.rfind(' ') + 1));
        player.DrainFrameSignals();
        // The flag is cleared before drawing so the check after the frame signal sees only this
        // drawing. The test expects the Bits32 layout never to report the flag, so it reads false
        // there.
        player.Header().TakeNewFrameFlag();

        ASSERT_TRUE(player.Do("draw shown 7 0 0 0 0 320 240"));
        ASSERT_TRUE(player.WaitForFrameSignal(kPatience));
        ASSERT_TRUE(frame_semaphore::Lock(player.SemaphoreId(), 1000));
        for (const auto& point : {std::make_pair(0, 0), std::make_pair(319, 0), std::make_pair(17, 239)})
            EXPECT_EQ(player.Pixel(point.first, point.second, kFrameWidth), StandInPixel(7, point.first, point.second));
        // x = 320 is just past the 320-pixel-wide window, and the test expects it to still be
        // zero.
        EXPECT_EQ(player.Pixel(320, 0, kFrameWidth), 0u);
        EXPECT_EQ(player.Header().TakeNewFrameFlag(), layout == FrameHeaderLayout::Bits64);
        ASSERT_TRUE(frame_semaphore::Unlock(player.SemaphoreId()));
        EXPECT_TRUE(WaitUntil([&] { return player.Header().WindowId() == xid; }, kPatience))
            << "each tick records the active window's X window";
    }
}

TEST(PlayerComposition, ASizeThatDoesNotFitTheFrameBufferIsRefused)
{
    PlayerHost player;
    ASSERT_TRUE(player.WaitForStart());
    // The whole pixel area is filled with 0xab. Any write caused by a refused size would then show
    // in the first or last byte.
    std::memset(player.Pixels(), 0xab, kFramePixelSpace);

    // The three refused sizes are one too large for the buffer, one with a negative width, and one
    // with a zero height.
    for (const char* size : {"4000 4000", "-5 10", "2000 0"}) {
        ASSERT_TRUE(player.Do(std::string("config ") + size));
        EXPECT_TRUE(player.Diagnostics().WaitForLine(std::string("CONFIG ") + size + " refused: it does not fit the frame buffer",
                                                     kPatience));
    }
    EXPECT_EQ(player.Pixels()[0], 0xab);
    EXPECT_EQ(player.Pixels()[kFramePixelSpace - 1], 0xab);

    ASSERT_TRUE(player.Do("config 320 200"));
    EXPECT_TRUE(player.Events().WaitForLine("CONFIG 320 200", kPatience));
    // An accepted 320 x 200 size clears exactly 320 * 200 * 4 = 256000 bytes. Byte 255999 becomes
    // 0, and byte 256000 keeps the 0xab fill.
    EXPECT_EQ(player.Pixels()[320 * 200 * 4 - 1], 0);
    EXPECT_EQ(player.Pixels()[320 * 200 * 4], 0xab);
    // Refused sizes are reported only in diagnostics. None of them reaches the event pipe.
    for (const std::string& event : player.Events().Lines())
        EXPECT_NE(event, "CONFIG 4000 4000");
}

} // namespace
