// SPDX-License-Identifier: LGPL-2.1-or-later
#include "LockedBuffers.h"

#include <algorithm>

namespace OSGK {
namespace Impl {

namespace {

cairo_surface_t* NewSurface(int width, int height)
{
    // A size below 1 is raised to 1. Example: Replace(0, 480) makes a 1×480 surface, so Width then
    // answers 1.
    return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(width, 1), std::max(height, 1));
}

// Accepts null and always leaves the pointer null, so dropping twice does no harm.
void Drop(cairo_surface_t*& surface)
{
    if (surface)
        cairo_surface_destroy(surface);
    surface = nullptr;
}

} // namespace

LockedBuffers::LockedBuffers(int width, int height) : surface(NewSurface(width, height)) {}

LockedBuffers::~LockedBuffers()
{
    // Each lock holds its own surface reference, and each one is released here.
    for (LockedBuffer& older : olderLocks)
        Drop(older.surface);
    Drop(currentLock.surface);
    Drop(surface);
}

int LockedBuffers::Width() const
{
    return cairo_image_surface_get_width(surface);
}

int LockedBuffers::Height() const
{
    return cairo_image_surface_get_height(surface);
}

void LockedBuffers::Replace(int width, int height)
{
    // This releases only the buffer's own reference. A lock on the old surface holds another, so
    // its pixels stay valid.
    cairo_surface_destroy(surface);
    surface = NewSurface(width, height);
}

unsigned char* LockedBuffers::RelockCurrent()
{
    // Relocks only when the current lock is on the current surface; after a Replace, the caller
    // must Lock instead.
    if (!currentLock.surface || currentLock.surface != surface)
        return nullptr;
    ++currentLock.lockCount;
    return currentLock.data;
}

unsigned char* LockedBuffers::Lock()
{
    // A lock on a surface that Replace has since swapped out keeps its count and moves to
    // olderLocks.
    if (currentLock.surface && currentLock.surface != surface) {
        olderLocks.push_back(currentLock);
        currentLock.surface = nullptr;
    }
    // Flushed so that drawing still pending reaches the memory the reader is given.
    cairo_surface_flush(surface);
    currentLock = {cairo_image_surface_get_data(surface), 1, cairo_surface_reference(surface)};
    return currentLock.data;
}

void LockedBuffers::Unlock(const unsigned char* data)
{
    if (!data)
        return;
    // Counts down; at zero the surface reference is released. The data pointer stays but no longer
    // matches a live lock.
    if (data == currentLock.data && currentLock.surface) {
        if (--currentLock.lockCount <= 0)
            Drop(currentLock.surface);
        return;
    }
    // Older locks are found by their data address; when a count reaches zero, the lock's reference
    // is released and the entry removed.
    auto older = std::find_if(olderLocks.begin(), olderLocks.end(),
                              [data](const LockedBuffer& lock) { return lock.data == data; });
    if (older == olderLocks.end())
        return;
    if (--older->lockCount <= 0) {
        Drop(older->surface);
        olderLocks.erase(older);
    }
}

} // namespace Impl
} // namespace OSGK
