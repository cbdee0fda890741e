// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

// The shared frame buffer: a file in /tmp that client and player both map,
// a 1024-byte header followed by the frame pixels, guarded by one SysV
// semaphore. The client creates and removes both; the player attaches.

constexpr size_t kFrameHeaderSize = 1024;
constexpr size_t kFramePixelSpace = 10485760;
constexpr size_t kFrameFileSize = kFrameHeaderSize + kFramePixelSpace + 1;
static_assert(kFrameFileSize == 0xA00401, "frame file size");
// The most pixels (four bytes each) a picture in the frame buffer holds: no
// window, and no picture the player makes for one, is larger.
constexpr int64_t kMaxFramePixels = kFramePixelSpace / 4;
constexpr bool FitsFramePixelSpace(int64_t width, int64_t height)
{
    return width > 0 && height > 0 && width <= kMaxFramePixels && height <= kMaxFramePixels &&
           width * height <= kMaxFramePixels;
}

constexpr char kFrameMagic[8] = {'K', 'S', 'F', 'L', 'A', 'S', 'H', '1'};

// Which header the client reads: its own word size's. The client names it
// to the player in this environment variable ("32" or "64").
enum class FrameHeaderLayout { Bits32, Bits64 };
constexpr const char* kFrameLayoutVariable = "KESTU_FRAME_HEADER";
FrameHeaderLayout NativeFrameHeaderLayout();
const char* FrameHeaderLayoutName(FrameHeaderLayout layout);
// The layout named by the environment, else the native one.
FrameHeaderLayout FrameHeaderLayoutFromEnvironment();

#pragma pack(push, 4)
struct FrameHeader32 {
    char magic[8];
    uint32_t ownerPid;
    int32_t width;
    int32_t height;
    int32_t depth;
    int32_t requestedWidth;
    int32_t destPitch;
    int32_t cropLeft;
    int32_t cropTop;
    int32_t cropRight;
    int32_t cropBottom;
    uint32_t windowId;
    uint8_t reserved[972];
};

struct FrameHeader64 {
    char magic[8];
    uint32_t ownerPid;
    uint32_t newFrameFlag;
    int32_t width;
    int32_t height;
    int32_t depth;
    int32_t requestedWidth;
    int32_t destPitch;
    int32_t cropLeft;
    int32_t cropTop;
    int32_t cropRight;
    int32_t cropBottom;
    int32_t reserved0;
    uint64_t windowId;
    uint8_t reserved[960];
};
#pragma pack(pop)

static_assert(sizeof(FrameHeader32) == kFrameHeaderSize, "32-bit header size");
static_assert(offsetof(FrameHeader32, ownerPid) == 8, "ownerPid");
static_assert(offsetof(FrameHeader32, width) == 12, "width");
static_assert(offsetof(FrameHeader32, height) == 16, "height");
static_assert(offsetof(FrameHeader32, depth) == 20, "depth");
static_assert(offsetof(FrameHeader32, requestedWidth) == 24, "requestedWidth");
static_assert(offsetof(FrameHeader32, destPitch) == 28, "destPitch");
static_assert(offsetof(FrameHeader32, cropLeft) == 32, "cropLeft");
static_assert(offsetof(FrameHeader32, cropBottom) == 44, "cropBottom");
static_assert(offsetof(FrameHeader32, windowId) == 48, "windowId");
static_assert(offsetof(FrameHeader32, reserved) == 52, "reserved");

static_assert(sizeof(FrameHeader64) == kFrameHeaderSize, "64-bit header size");
static_assert(offsetof(FrameHeader64, ownerPid) == 8, "ownerPid");
static_assert(offsetof(FrameHeader64, newFrameFlag) == 12, "newFrameFlag");
static_assert(offsetof(FrameHeader64, width) == 16, "width");
static_assert(offsetof(FrameHeader64, height) == 20, "height");
static_assert(offsetof(FrameHeader64, depth) == 24, "depth");
static_assert(offsetof(FrameHeader64, requestedWidth) == 28, "requestedWidth");
static_assert(offsetof(FrameHeader64, destPitch) == 32, "destPitch");
static_assert(offsetof(FrameHeader64, cropLeft) == 36, "cropLeft");
static_assert(offsetof(FrameHeader64, cropBottom) == 48, "cropBottom");
static_assert(offsetof(FrameHeader64, reserved0) == 52, "reserved0");
static_assert(offsetof(FrameHeader64, windowId) == 56, "windowId");
static_assert(offsetof(FrameHeader64, reserved) == 64, "reserved");

// The header fields of a mapped frame file, whichever layout it has.
class FrameHeaderView {
public:
    FrameHeaderView(void* base, FrameHeaderLayout layout) : base(base), layout(layout) {}

    // Clears the header's fields and fills the client's.
    void Fill(uint32_t ownerPid, int32_t width, int32_t height, int32_t destPitch, const int32_t crop[4]);

    int32_t Width() const;
    int32_t Height() const;
    int32_t Depth() const;
    int32_t DestPitch() const;
    uint64_t WindowId() const;
    uint32_t OwnerPid() const;
    bool HasMagic() const;
    void SetSize(int32_t width, int32_t height, int32_t destPitch);
    void SetDestPitch(int32_t destPitch);
    void SetCrop(const int32_t crop[4]);
    void SetWindowId(uint64_t windowId);
    // The finished-frame flag of the 64-bit layout; always false in the other.
    bool TakeNewFrameFlag();
    void RaiseNewFrameFlag();

private:
    FrameHeader32* H32() const { return static_cast<FrameHeader32*>(base); }
    FrameHeader64* H64() const { return static_cast<FrameHeader64*>(base); }

    void* base;
    FrameHeaderLayout layout;
};

// Pixel rows of width × 4 bytes: does a width × height frame fit a mapping of
// mappedSize bytes (and the pixel space)?
bool FrameFits(int64_t width, int64_t height, size_t mappedSize);

// The frame-buffer semaphore: a set of one, 1 = free. Every take and release
// is made with SEM_UNDO, so the kernel releases the lock of a process that
// dies holding it. SharedFrameBuffer makes, holds and removes it; these are
// its primitives.
namespace frame_semaphore {
int Attach(key_t key);
// Waits at most timeoutMs (negative: no limit). Restarts after signals.
bool Lock(int semId, int timeoutMs);
bool Unlock(int semId);
int Value(int semId);
void Remove(int semId);
} // namespace frame_semaphore
