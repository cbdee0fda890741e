// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <cstdint>

// The pixels the stand-in plug-ins draw say where they came from: a mark
// naming the drawing, and the pixel's column and row in the drawn image.
inline uint32_t StandInPixel(uint32_t mark, uint32_t column, uint32_t row)
{
    return mark << 24 | (column & 0xfff) << 12 | (row & 0xfff);
}
