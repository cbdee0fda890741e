// SPDX-License-Identifier: LGPL-2.1-or-later
#include "InstalledRunDirectory.h"
#include "PlayerHost.h"
#include "StandInPixels.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The client expects the pagehost binary, three drawhook libraries (the plain build plus the
// "region-lock-" and "lock-free-" builds), and an xulrunner directory with a bin folder, each
// named with the test architecture, plus preloader.html at the top of the run directory.
TEST(InstalledPlayer, LaysOutTheRunDirectoryTheClientExpects)
{
    InstalledRunDirectory installation;
    ASSERT_TRUE(installation.Installed());
    const fs::path run = installation.Path();
    const std::string arch = KESTU_TEST_ARCH;
    EXPECT_TRUE(fs::is_regular_file(run / ("pagehost-" + arch)));
    for (const std::string build : {"", "region-lock-", "lock-free-"})
        EXPECT_TRUE(fs::is_regular_file(run / ("drawhook-" + build + arch + ".so")));
    EXPECT_TRUE(fs::is_directory(run / ("xulrunner-" + arch) / "bin"));
    EXPECT_TRUE(fs::is_regular_file(run / "preloader.html")) << "two levels above the engine directory";
    // On any other architecture, the i486-linux names must be symlinks to the architecture's own
    // files. read_symlink compares the stored target text, so a relative target such as
    // "pagehost-" + arch is required, not an absolute path.
    if (arch != "i486-linux") {
        EXPECT_EQ(fs::read_symlink(run / "pagehost-i486-linux"), "pagehost-" + arch);
        EXPECT_EQ(fs::read_symlink(run / "drawhook-i486-linux.so"), "drawhook-" + arch + ".so");
        EXPECT_EQ(fs::read_symlink(run / "xulrunner-i486-linux"), "xulrunner-" + arch);
        EXPECT_TRUE(fs::is_directory(run / "xulrunner-i486-linux" / "bin"));
    }
}

TEST(InstalledPlayer, PlaysFromItsRunDirectory)
{
    InstalledRunDirectory installation;
    ASSERT_TRUE(installation.Installed());
    PlayerOptions options;
    options.runDirectory = installation.Path();
    PlayerHost player(options);
    ASSERT_TRUE(player.WaitForStart());
    // Shows a 64 × 64 window and draws frame 1 into it. After the frame signal, pixel (63, 63),
    // read with a row width of 640, must match the expected pixel of frame 1 at the far corner of
    // the drawn area.
    ASSERT_TRUE(player.Do("window shown 0 0 64 64 active"));
    ASSERT_TRUE(player.Do("draw shown 1 0 0 0 0 64 64"));
    ASSERT_TRUE(player.WaitForFrameSignal(kPatience));
    EXPECT_EQ(player.Pixel(63, 63, 640), StandInPixel(1, 63, 63));
}

} // namespace
