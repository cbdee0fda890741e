#include "PlayerHost.h"
#include "StandInPixels.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

class InstalledPlayer : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/kestu-install-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        prefix = pattern;
        const std::string install = std::string("\"") + KESTU_TEST_CMAKE + "\" --install \"" + KESTU_TEST_BUILD_DIR +
                                    "\" --prefix \"" + prefix.string() + "\" >/dev/null";
        ASSERT_EQ(std::system(install.c_str()), 0);
        runDirectory = fs::path(KESTU_TEST_PLAYER_DIR).is_absolute() ? fs::path(KESTU_TEST_PLAYER_DIR)
                                                                        : prefix / KESTU_TEST_PLAYER_DIR;
    }

    void TearDown() override { fs::remove_all(prefix); }

    fs::path prefix;
    fs::path runDirectory;
};

TEST_F(InstalledPlayer, LaysOutTheRunDirectoryTheClientExpects)
{
    const std::string arch = KESTU_TEST_ARCH;
    EXPECT_TRUE(fs::is_regular_file(runDirectory / ("pagehost-" + arch)));
    EXPECT_TRUE(fs::is_regular_file(runDirectory / ("drawhook-" + arch + ".so")));
    EXPECT_TRUE(fs::is_directory(runDirectory / ("xulrunner-" + arch) / "bin"));
    if (arch != "i486-linux") {
        EXPECT_EQ(fs::read_symlink(runDirectory / "pagehost-i486-linux"), "pagehost-" + arch);
        EXPECT_EQ(fs::read_symlink(runDirectory / "drawhook-i486-linux.so"), "drawhook-" + arch + ".so");
        EXPECT_EQ(fs::read_symlink(runDirectory / "xulrunner-i486-linux"), "xulrunner-" + arch);
        EXPECT_TRUE(fs::is_directory(runDirectory / "xulrunner-i486-linux" / "bin"));
    }
}

TEST_F(InstalledPlayer, PlaysFromItsRunDirectory)
{
    PlayerOptions options;
    options.runDirectory = runDirectory.string();
    PlayerHost player(options);
    ASSERT_TRUE(player.WaitForStart());
    ASSERT_TRUE(player.Do("window shown 0 0 64 64 active"));
    ASSERT_TRUE(player.Do("draw shown 1 0 0 0 0 64 64"));
    ASSERT_TRUE(player.WaitForFrameSignal(kPatience));
    EXPECT_EQ(player.Pixel(63, 63, 640), StandInPixel(1, 63, 63));
}

} // namespace
