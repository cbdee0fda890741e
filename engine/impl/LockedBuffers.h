// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <cairo.h>

#include <cstdint>
#include <vector>

namespace OSGK {
namespace Impl {

// The page's pixel buffer and the locks readers hold on it. A lock keeps its
// buffer alive and unchanged by Replace: a reader may keep reading a buffer
// across a resize until it unlocks it.
class LockedBuffers {
public:
    struct LockedBuffer {
        unsigned char* data = nullptr;
        int32_t lockCount = 0;
        cairo_surface_t* surface = nullptr; // held while locked
    };

    LockedBuffers(int width, int height);
    ~LockedBuffers();
    LockedBuffers(const LockedBuffers&) = delete;
    LockedBuffers& operator=(const LockedBuffers&) = delete;

    cairo_surface_t* Surface() const { return surface; }
    int Width() const;
    int Height() const;

    // A new buffer of the new size; locks on the old one stay valid.
    void Replace(int width, int height);

    // Locks the current buffer again when it is still locked; answers null
    // when it is not (the caller then repaints as needed and calls Lock).
    unsigned char* RelockCurrent();
    unsigned char* Lock();
    // An address that matches no lock is ignored.
    void Unlock(const unsigned char* data);

private:
    cairo_surface_t* surface = nullptr;
    LockedBuffer currentLock;
    std::vector<LockedBuffer> olderLocks;
};

} // namespace Impl
} // namespace OSGK
