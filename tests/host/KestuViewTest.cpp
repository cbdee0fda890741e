// SPDX-License-Identifier: LGPL-2.1-or-later
// kestu-view on an X display (Xvfb under `make test`), with the real
// client and player.
#include "PngFile.h"
#include "ProgramRun.h"

#include <gtest/gtest.h>

namespace {

TEST(KestuView, ShowsTheFramesItReceivesFullSizeWithTheEventsOverThem)
{
    ScratchFolder folder;
    const std::string screen = folder.Path() + "/screen.png";
    const std::string frame = folder.Path() + "/frame.png";
    const ProgramRun run =
        ProgramRun::Of({KESTU_VIEW_PROGRAM, "--seconds", "5", "--screenshot", screen, "--snapshot", frame});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("] START"), std::string::npos) << run.out;

    const PngFile shown = PngFile::Read(screen);
    const PngFile received = PngFile::Read(frame);
    ASSERT_TRUE(shown.read) << run.err;
    ASSERT_TRUE(received.read) << run.err;
    // The window takes the picture's size and shows it pixel for pixel; the
    // events are drawn over its lower left part.
    ASSERT_EQ(shown.width, received.width);
    ASSERT_EQ(shown.height, received.height);
    long differing = 0;
    for (int y = 0; y < shown.height / 2; ++y) {
        for (int x = 0; x < shown.width; ++x)
            differing += shown.At(x, y) != received.At(x, y);
    }
    EXPECT_EQ(differing, 0);
    long overlay = 0;
    for (int y = shown.height / 2; y < shown.height; ++y) {
        for (int x = 0; x < shown.width / 2; ++x)
            overlay += shown.At(x, y) != received.At(x, y);
    }
    EXPECT_GT(overlay, 0) << "no events drawn over the picture";
}

} // namespace
