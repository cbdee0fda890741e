// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A PNG file read back with cairo: size, whether it has alpha, and pixels
// as 0x00RRGGBB words.
struct PngFile {
    bool read = false;
    int width = 0;
    int height = 0;
    bool hasAlpha = false;
    std::vector<uint32_t> pixels;

    static PngFile Read(const std::string& path);
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x] & 0xffffff; }
};
