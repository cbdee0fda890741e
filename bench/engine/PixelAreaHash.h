// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <cstddef>
#include <cstdint>

// FNV-1a over the top-left width x height pixels of a picture whose rows
// are pitch bytes apart: tells the frames of a playing video apart.
inline uint64_t HashPixelArea(const unsigned char* pixels, int pitch, int width, int height)
{
    uint64_t hash = 1469598103934665603ull;
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = pixels + static_cast<size_t>(y) * pitch;
        for (int x = 0; x < width * 4; ++x)
            hash = (hash ^ row[x]) * 1099511628211ull;
    }
    return hash;
}
