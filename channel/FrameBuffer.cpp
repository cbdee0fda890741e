// SPDX-License-Identifier: LGPL-2.1-or-later
#include "FrameBuffer.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/sem.h>

// The native layout follows pointer size: 8-byte pointers pick the 64-bit header, anything else
// the 32-bit one.
FrameHeaderLayout NativeFrameHeaderLayout()
{
    return sizeof(void*) == 8 ? FrameHeaderLayout::Bits64 : FrameHeaderLayout::Bits32;
}

const char* FrameHeaderLayoutName(FrameHeaderLayout layout)
{
    return layout == FrameHeaderLayout::Bits64 ? "64" : "32";
}

// Only the exact strings "32" and "64" override; an unset variable or any other value falls back
// to the native layout.
FrameHeaderLayout FrameHeaderLayoutFromEnvironment()
{
    const char* value = std::getenv(kFrameLayoutVariable);
    if (value && std::strcmp(value, "32") == 0)
        return FrameHeaderLayout::Bits32;
    if (value && std::strcmp(value, "64") == 0)
        return FrameHeaderLayout::Bits64;
    return NativeFrameHeaderLayout();
}

void FrameHeaderView::Fill(uint32_t ownerPid, int32_t width, int32_t height, int32_t destPitch,
                           const int32_t crop[4])
{
    // Zeroes the header up to its reserved field and leaves that field and later bytes as they
    // were; the magic is written after, so it is not wiped.
    std::memset(base, 0, layout == FrameHeaderLayout::Bits64 ? offsetof(FrameHeader64, reserved)
                                                             : offsetof(FrameHeader32, reserved));
    std::memcpy(base, kFrameMagic, sizeof kFrameMagic);
    if (layout == FrameHeaderLayout::Bits64) {
        FrameHeader64* h = H64();
        h->ownerPid = ownerPid;
        h->depth = 32;
        h->requestedWidth = width;
        h->windowId = 0;
    } else {
        FrameHeader32* h = H32();
        h->ownerPid = ownerPid;
        h->depth = 32;
        h->requestedWidth = width;
        h->windowId = 0;
    }
    // SetSize also stores the pitch, so width, height and pitch are set together before the crop.
    SetSize(width, height, destPitch);
    SetCrop(crop);
}

int32_t FrameHeaderView::Width() const
{
    return layout == FrameHeaderLayout::Bits64 ? H64()->width : H32()->width;
}

int32_t FrameHeaderView::Height() const
{
    return layout == FrameHeaderLayout::Bits64 ? H64()->height : H32()->height;
}

int32_t FrameHeaderView::Depth() const
{
    return layout == FrameHeaderLayout::Bits64 ? H64()->depth : H32()->depth;
}

int32_t FrameHeaderView::DestPitch() const
{
    return layout == FrameHeaderLayout::Bits64 ? H64()->destPitch : H32()->destPitch;
}

uint64_t FrameHeaderView::WindowId() const
{
    return layout == FrameHeaderLayout::Bits64 ? H64()->windowId : H32()->windowId;
}

uint32_t FrameHeaderView::OwnerPid() const
{
    return layout == FrameHeaderLayout::Bits64 ? H64()->ownerPid : H32()->ownerPid;
}

bool FrameHeaderView::HasMagic() const
{
    return std::memcmp(base, kFrameMagic, sizeof kFrameMagic) == 0;
}

void FrameHeaderView::SetSize(int32_t width, int32_t height, int32_t destPitch)
{
    if (layout == FrameHeaderLayout::Bits64) {
        H64()->width = width;
        H64()->height = height;
    } else {
        H32()->width = width;
        H32()->height = height;
    }
    SetDestPitch(destPitch);
}

void FrameHeaderView::SetDestPitch(int32_t destPitch)
{
    if (layout == FrameHeaderLayout::Bits64)
        H64()->destPitch = destPitch;
    else
        H32()->destPitch = destPitch;
}

void FrameHeaderView::SetCrop(const int32_t crop[4])
{
    if (layout == FrameHeaderLayout::Bits64) {
        H64()->cropLeft = crop[0];
        H64()->cropTop = crop[1];
        H64()->cropRight = crop[2];
        H64()->cropBottom = crop[3];
    } else {
        H32()->cropLeft = crop[0];
        H32()->cropTop = crop[1];
        H32()->cropRight = crop[2];
        H32()->cropBottom = crop[3];
    }
}

// The 32-bit layout keeps only the low 32 bits of the window id.
void FrameHeaderView::SetWindowId(uint64_t windowId)
{
    if (layout == FrameHeaderLayout::Bits64)
        H64()->windowId = windowId;
    else
        H32()->windowId = static_cast<uint32_t>(windowId);
}

// Only the 64-bit layout has a new-frame flag, so the 32-bit one always reports false. Clearing
// the flag on take reports each raise once.
bool FrameHeaderView::TakeNewFrameFlag()
{
    if (layout != FrameHeaderLayout::Bits64 || H64()->newFrameFlag != 1)
        return false;
    H64()->newFrameFlag = 0;
    return true;
}

void FrameHeaderView::RaiseNewFrameFlag()
{
    if (layout == FrameHeaderLayout::Bits64)
        H64()->newFrameFlag = 1;
}

// Rejects sizes the mapping cannot hold. Example: 1280 x 720 needs 1280 * 720 * 4 = 3,686,400
// bytes, which must not exceed the smaller of kFramePixelSpace and the bytes mapped after the
// header. Width is capped at 0x7fffffff / 4 so a 4-byte-per-pixel row still fits an int32 pitch;
// the product is computed in 64 bits so it cannot overflow.
bool FrameFits(int64_t width, int64_t height, size_t mappedSize)
{
    if (width <= 0 || height <= 0 || mappedSize <= kFrameHeaderSize)
        return false;
    const uint64_t capacity = std::min<uint64_t>(kFramePixelSpace, mappedSize - kFrameHeaderSize);
    return width <= 0x7fffffff / 4 && height <= 0x7fffffff &&
           static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4 <= capacity;
}

namespace frame_semaphore {

namespace {
bool Adjust(int semId, short delta, int timeoutMs)
{
    // SEM_UNDO makes the kernel reverse this change if the process exits without undoing it, so a
    // crashed holder does not leave the semaphore locked.
    struct sembuf operation = {0, delta, SEM_UNDO};
    // Example: 1500 ms becomes {1 s, 500,000,000 ns}. A negative time-out waits with no limit.
    timespec limit = {timeoutMs / 1000, (long)(timeoutMs % 1000) * 1000000L};
    timespec deadline;
    // The absolute deadline on the monotonic clock lets a wait interrupted by a signal resume with
    // only the remaining time.
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += limit.tv_sec;
    deadline.tv_nsec += limit.tv_nsec;
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    for (;;) {
        const int result = semtimedop(semId, &operation, 1, timeoutMs < 0 ? nullptr : &limit);
        if (result == 0)
            return true;
        if (errno != EINTR)
            return false;
        if (timeoutMs >= 0) {
            // Wait only for what is left of the time-out after a signal.
            timespec now;
            clock_gettime(CLOCK_MONOTONIC, &now);
            // Remaining nanoseconds; zero or less means the time-out has passed during the
            // interrupted wait.
            long long left = (deadline.tv_sec - now.tv_sec) * 1000000000LL + (deadline.tv_nsec - now.tv_nsec);
            if (left <= 0) {
                // EAGAIN is the errno semtimedop itself sets on a time-out, so callers see one
                // error for both cases.
                errno = EAGAIN;
                return false;
            }
            limit = {(time_t)(left / 1000000000LL), (long)(left % 1000000000LL)};
        }
    }
}
} // namespace

int Attach(key_t key)
{
    // Zero semaphores and no flags attach only to an existing set; -1 when none exists for the
    // key.
    return semget(key, 0, 0);
}

bool Lock(int semId, int timeoutMs)
{
    return Adjust(semId, -1, timeoutMs);
}

bool Unlock(int semId)
{
    // Unlock never times out, since raising the value does not block.
    return Adjust(semId, 1, -1);
}

int Value(int semId)
{
    // GETVAL returns the current count, or -1 when the id is invalid.
    return semctl(semId, 0, GETVAL);
}

void Remove(int semId)
{
    semctl(semId, 0, IPC_RMID);
}

} // namespace frame_semaphore
