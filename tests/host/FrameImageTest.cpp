// SPDX-License-Identifier: LGPL-2.1-or-later
#include "FrameImage.h"
#include "FrameStats.h"
#include "PngFile.h"
#include "ProgramRun.h"

#include <gtest/gtest.h>

namespace {

// One pixel as the frame buffer holds it: B, G, R, A.
void Put(FrameImage& image, int x, int y, uint8_t b, uint8_t g, uint8_t r, uint8_t a)
{
    // Each pixel takes four bytes, rows follow one another, and the size_t cast keeps the product
    // from overflowing int; for example, (1, 1) in a 3-wide frame starts at (1 * 3 + 1) * 4 = 16.
    uint8_t* pixel = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
    pixel[0] = b, pixel[1] = g, pixel[2] = r, pixel[3] = a;
}

TEST(FrameImage, WritesAnOpaquePngWithTheFramesColours)
{
    FrameImage image;
    image.width = 3;
    image.height = 2;
    image.pixels.assign(3 * 2 * 4, 0);
    Put(image, 0, 0, 0x00, 0x00, 0xff, 0xff);  // red
    Put(image, 1, 0, 0x00, 0xff, 0x00, 0xff);  // green
    Put(image, 2, 0, 0xff, 0x00, 0x00, 0xff);  // blue
    Put(image, 0, 1, 0x40, 0x40, 0x40, 0x80);  // premultiplied half grey
    Put(image, 1, 1, 0x12, 0x34, 0x56, 0x00);  // a plug-in pixel without alpha
    ScratchFolder folder;
    const std::string path = folder.Path() + "/frame.png";
    std::string error;
    ASSERT_TRUE(image.WritePng(path, &error)) << error;

    // PngFile::At gives 0xRRGGBB, so the stored B, G, R bytes come out reversed: 0x12, 0x34, 0x56
    // reads as 0x563412.
    const PngFile png = PngFile::Read(path);
    ASSERT_TRUE(png.read);
    EXPECT_EQ(png.width, 3);
    EXPECT_EQ(png.height, 2);
    // The PNG drops alpha and keeps each pixel's colour bytes unchanged, even where alpha is 0x80
    // or 0.
    EXPECT_FALSE(png.hasAlpha);
    EXPECT_EQ(png.At(0, 0), 0xff0000u);
    EXPECT_EQ(png.At(1, 0), 0x00ff00u);
    EXPECT_EQ(png.At(2, 0), 0x0000ffu);
    EXPECT_EQ(png.At(0, 1), 0x404040u);
    EXPECT_EQ(png.At(1, 1), 0x563412u);
}

TEST(FrameImage, AnEmptyFrameIsNotWritten)
{
    ScratchFolder folder;
    std::string error;
    // A default FrameImage has no pixels, so WritePng fails and sets the error text.
    EXPECT_FALSE(FrameImage().WritePng(folder.Path() + "/none.png", &error));
    EXPECT_FALSE(error.empty());
}

TEST(FrameImage, IsOfOneColourWhenBlueGreenAndRedAreAlikeEverywhere)
{
    FrameImage image;
    image.width = 2;
    image.height = 2;
    image.pixels.assign(2 * 2 * 4, 0);
    EXPECT_TRUE(image.OneColour()) << "a cleared frame";
    Put(image, 1, 1, 0, 0, 0, 0xff);
    EXPECT_TRUE(image.OneColour()) << "alpha carries nothing";
    Put(image, 1, 1, 0, 0, 1, 0xff);
    EXPECT_FALSE(image.OneColour());
    EXPECT_TRUE(FrameImage().OneColour());
}

TEST(FrameStats, CountsAFrameAsDistinctOnlyWhenItDiffersFromThePreviousOne)
{
    FrameImage image;
    image.width = 2;
    image.height = 1;
    image.pixels.assign(8, 0);
    FrameStats stats;
    const uint64_t black = image.Fingerprint();
    // One byte of blue is enough to change the fingerprint.
    Put(image, 1, 0, 1, 0, 0, 0);
    const uint64_t dot = image.Fingerprint();
    EXPECT_NE(black, dot);
    for (uint64_t fingerprint : {black, black, dot, black, black})
        stats.Add(1.0 + stats.Received() * 0.5, fingerprint, 2, 1, fingerprint == dot);
    EXPECT_EQ(stats.Received(), 5);
    EXPECT_EQ(stats.Distinct(), 3);
    EXPECT_DOUBLE_EQ(stats.FirstFrameSeconds(), 1.0);
    EXPECT_DOUBLE_EQ(stats.FirstVideoPictureSeconds(), 2.0);
    EXPECT_DOUBLE_EQ(stats.FramesPerSecond(), 2.0);
    EXPECT_DOUBLE_EQ(stats.DistinctPerSecond(), 1.0);
}

} // namespace
