// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "FrameBuffer.h"
#include "IpcEvent.h"
#include "SharedFrameBuffer.h"
#include "ThreadAffinity.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>

// Pixels handed to the frame: rows of width 32-bit pixels, pitch bytes apart.
struct PixelBlock {
    const uint8_t* pixels;
    int width;
    int height;
    int pitch;
};

// The player's end of the host's frame buffer: attaches it, takes and
// releases its lock, writes pictures into it and announces them. A picture
// is announced once: a signal goes to the host only when the pixels changed
// since the last one. Main thread, which makes the player.
class FrameOutput {
public:
    // Opens the frame-signal queue (when named) and attaches the frame
    // buffer; false, with a diagnostic, when the buffer cannot be attached.
    bool Attach(key_t semaphoreKey, const std::string& path, size_t size, const std::string& queueName,
                FrameHeaderLayout layout);
    void Detach();
    bool IsAttached() const { return frameBuffer.IsMapped(); }

    // The host may hold the frame this long before the player writes anyway.
    bool Lock();
    // Releases the lock only when the player holds it.
    void Unlock();

    uint8_t* Pixels() const { return frameBuffer.Pixels(); }
    bool Fits(int width, int height) const { return frameBuffer.Fits(width, height); }
    // Copies a picture to the start of the pixels, rows width × 4 bytes
    // apart; one that does not fit is refused with a diagnostic.
    bool Write(const PixelBlock& block);
    // Sets up a width × height picture (a new geometry: not a new picture):
    // clears it and writes its size into the header, where the host reads
    // it under the lock, so that a host that reads a picture of the new size
    // before it has heard of that size reads it at its size all the same.
    void SetUp(int width, int height);
    void SetWindowId(uint64_t windowId);

    // Pixels were written through the window manager's surface.
    void MarkChanged() { changed = true; }
    // Raises the header's finished-frame flag and posts one frame signal when
    // the pixels changed since the last announcement; false otherwise.
    bool Announce();

private:
    const ThreadAffinity mainThread;
    SharedFrameBuffer frameBuffer;
    IpcEventPoster poster;
    bool changed = false;
};
