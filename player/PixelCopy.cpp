// SPDX-License-Identifier: LGPL-2.1-or-later
#include "PixelCopy.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t kPixelBytes = 4;

bool IsUsable(const PixelArea& area)
{
    // Zero sizes pass, but the pitch must hold a whole row of four-byte pixels, so the row writes
    // below never run past a target row.
    return area.pixels && area.width >= 0 && area.height >= 0 &&
           area.pitch >= static_cast<size_t>(area.width) * kPixelBytes;
}

} // namespace

bool CopyPixelsClipped(const PixelArea& source, const PixelArea& target)
{
    if (!IsUsable(source) || !IsUsable(target))
        return false;
    const size_t rowBytes = static_cast<size_t>(target.width) * kPixelBytes;
    const size_t copiedBytes = static_cast<size_t>(std::min(source.width, target.width)) * kPixelBytes;
    // Only the overlap is copied: a 3×2 source into a 2×3 target copies 8 bytes of rows 0 and 1
    // and clears all of row 2.
    const int copiedRows = std::min(source.height, target.height);
    for (int row = 0; row < target.height; ++row) {
        uint8_t* line = target.pixels + static_cast<size_t>(row) * target.pitch;
        size_t done = 0;
        if (row < copiedRows) {
            std::memcpy(line, source.pixels + static_cast<size_t>(row) * source.pitch, copiedBytes);
            done = copiedBytes;
        }
        // copiedBytes never exceeds rowBytes, so the cleared tail is the rest of the row and its
        // length never goes negative.
        std::memset(line + done, 0, rowBytes - done);
    }
    return true;
}
