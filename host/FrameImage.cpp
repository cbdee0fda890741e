// SPDX-License-Identifier: LGPL-2.1-or-later
#include "FrameImage.h"

#include "flashclient.h"

#include <cairo.h>

#include <cstring>

// On success the size and pixels are replaced with the frame's; when the client has no readable
// picture, width, height and pixels keep whatever the previous copy left.
bool FrameImage::CopyFrom(FlashClient* client)
{
    // The size, pitch and pixel pointer are read between lock and unlock, so they describe the
    // same frame, and the unlock runs whether or not anything was copied.
    FlashLockImage(client);
    const int frameWidth = FlashGetWidth(client);
    const int frameHeight = FlashGetHeight(client);
    const int pitch = FlashGetPitch(client);
    const auto* source = static_cast<const uint8_t*>(FlashGetImage(client));
    // Each row of four-byte pixels must fit in one pitch: a 640-pixel frame needs a pitch of at
    // least 2560 bytes.
    const bool readable = source && frameWidth > 0 && frameHeight > 0 && pitch >= frameWidth * 4;
    if (readable) {
        width = frameWidth;
        height = frameHeight;
        const size_t rowBytes = static_cast<size_t>(width) * 4;
        pixels.resize(rowBytes * static_cast<size_t>(height));
        // Equal pitch means the rows lie back to back and one copy suffices; otherwise each row is
        // copied alone, skipping the padding, e.g. 2560 bytes taken from every 2816-byte stride.
        if (static_cast<size_t>(pitch) == rowBytes) {
            std::memcpy(pixels.data(), source, pixels.size());
        } else {
            for (int row = 0; row < height; ++row)
                std::memcpy(pixels.data() + row * rowBytes, source + static_cast<size_t>(row) * pitch, rowBytes);
        }
    }
    FlashUnlockImage(client);
    return readable;
}

// An image with no pixels counts as one colour, since the loop never runs.
bool FrameImage::OneColour() const
{
    // Alpha carries nothing here, so only blue, green and red are compared.
    constexpr uint32_t kColour = 0x00ffffff;
    const size_t count = pixels.size() / 4;
    uint32_t first = 0;
    if (count > 0)
        std::memcpy(&first, pixels.data(), 4);
    for (size_t i = 1; i < count; ++i) {
        uint32_t pixel;
        std::memcpy(&pixel, pixels.data() + i * 4, 4);
        // XOR leaves set bits only where the two pixels differ; the mask then discards the fourth
        // byte.
        if ((pixel ^ first) & kColour)
            return false;
    }
    return true;
}

// The size is mixed into the seed, so a 2×1 and a 1×2 frame with the same eight bytes still get
// different fingerprints.
uint64_t FrameImage::Fingerprint() const
{
    // FNV-1a over 64-bit words: fast enough for every frame of a 60 fps clip.
    uint64_t hash = 1469598103934665603ull ^ (static_cast<uint64_t>(width) << 32 | static_cast<uint32_t>(height));
    const size_t words = pixels.size() / 8;
    for (size_t i = 0; i < words; ++i) {
        uint64_t word;
        std::memcpy(&word, pixels.data() + i * 8, 8);
        hash = (hash ^ word) * 1099511628211ull;
    }
    // Bytes past the last whole word are folded in one by one: three pixels are twelve bytes, one
    // word and four single bytes.
    for (size_t i = words * 8; i < pixels.size(); ++i)
        hash = (hash ^ pixels[i]) * 1099511628211ull;
    return hash;
}

bool FrameImage::WritePng(const std::string& path, std::string* error) const
{
    if (Empty()) {
        *error = "no picture to write";
        return false;
    }
    // RGB24 reads the same B, G, R words and ignores the fourth byte.
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(const_cast<uint8_t*>(pixels.data()), CAIRO_FORMAT_RGB24, width, height,
                                            width * 4);
    // The surface only borrows the pixels and is destroyed right after the write, before its
    // status is looked at; a stride of width × 4 matches RGB24's 32-bit pixels.
    const cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        *error = std::string("cannot write ") + path + ": " + cairo_status_to_string(status);
        return false;
    }
    return true;
}
