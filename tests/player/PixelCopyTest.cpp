// SPDX-License-Identifier: LGPL-2.1-or-later
// The page's pixels reach the frame through a copy bounded by both sizes:
// the page's buffer may have been resized by the control script
// (browser.resize) while the frame keeps the size the host was told. In the
// sanitizer tree a read or write past either picture fails the test.
#include "PixelCopy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// A picture whose pixel (x, y) holds a value of its own, in a buffer of
// exactly height rows (nothing after the last one; an empty picture still
// has a buffer).
struct Picture {
    Picture(int width, int height, int padding = 0)
        : width(width), height(height), pitch((width + padding) * 4), bytes(std::max<size_t>(1, pitch * height), 0xee)
    {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                Set(x, y, 0xff000000u | (y << 12) | x);
    }
    uint32_t At(int x, int y) const
    {
        uint32_t value;
        std::memcpy(&value, &bytes[y * pitch + x * 4], 4);
        return value;
    }
    void Set(int x, int y, uint32_t value) { std::memcpy(&bytes[y * pitch + x * 4], &value, 4); }
    PixelArea Area() { return {bytes.data(), width, height, pitch}; }

    int width, height;
    size_t pitch;
    std::vector<uint8_t> bytes;
};

struct SizeCase {
    const char* what;
    int width, height, padding;
};

TEST(PixelCopy, APageOfAnySizeFillsTheWholeFrameFromItsCorner)
{
    const SizeCase pages[] = {
        {"the same size", 64, 48, 0},  {"smaller both ways", 40, 20, 0}, {"larger both ways", 100, 90, 0},
        {"wider and shorter", 100, 10, 0}, {"with padded rows", 30, 60, 7}, {"empty", 0, 0, 0},
    };
    for (const SizeCase& c : pages) {
        Picture page(c.width, c.height, c.padding);
        Picture frame(64, 48);
        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x)
                frame.Set(x, y, 0x12345678);
        ASSERT_TRUE(CopyPixelsClipped(page.Area(), frame.Area())) << c.what;
        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x) {
                const uint32_t expected = x < page.width && y < page.height ? page.At(x, y) : 0;
                ASSERT_EQ(frame.At(x, y), expected) << c.what << " at " << x << "," << y;
            }
    }
}

TEST(PixelCopy, AnUnusablePictureWritesNothing)
{
    Picture page(8, 8);
    Picture frame(8, 8);
    const std::vector<uint8_t> before = frame.bytes;
    const PixelArea target = frame.Area();
    const PixelArea unusable[] = {
        {nullptr, 8, 8, 32},
        {page.bytes.data(), -1, 8, 32},
        {page.bytes.data(), 8, -1, 32},
        {page.bytes.data(), 9, 8, 32},
    };
    for (const PixelArea& source : unusable) {
        EXPECT_FALSE(CopyPixelsClipped(source, target));
        EXPECT_FALSE(CopyPixelsClipped(page.Area(), source.pixels ? PixelArea{frame.bytes.data(), source.width,
                                                                               source.height, source.pitch}
                                                                    : source));
    }
    EXPECT_EQ(frame.bytes, before);
}

} // namespace
