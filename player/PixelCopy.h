// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <cstddef>
#include <cstdint>

// A picture of 4-byte pixels: width × height, rows pitch bytes apart.
struct PixelArea {
    uint8_t* pixels;
    int width;
    int height;
    size_t pitch;
};

// Copies the part of source that lies in target to target's top-left corner
// and clears the rest of target, so that a source of any size leaves a whole
// target picture. Every row read or written lies inside its own picture.
// False, with nothing written, when either picture is unusable (no pixels,
// a negative size, or rows shorter than their width).
bool CopyPixelsClipped(const PixelArea& source, const PixelArea& target);
