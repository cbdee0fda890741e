// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class FlashClient;

// A copy of one frame of the shared frame buffer: width × height pixels of
// four bytes (B, G, R, A in memory), rows width × 4 bytes apart.
struct FrameImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;

    bool Empty() const { return width <= 0 || height <= 0; }
    // Copies the frame on view under the frame-buffer lock; false when the
    // client has no picture.
    bool CopyFrom(FlashClient* client);
    // A fingerprint of the pixels, to tell frames apart.
    uint64_t Fingerprint() const;
    // Every pixel alike, as in a frame the player has just cleared.
    bool OneColour() const;
    // Writes an opaque PNG: page pixels are premultiplied and plug-in pixels
    // carry no meaningful alpha, so alpha is dropped either way.
    bool WritePng(const std::string& path, std::string* error) const;
};
