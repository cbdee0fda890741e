// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "FrameBuffer.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <sys/types.h>

// The step of setting up a frame buffer that failed.
enum class FrameBufferStep {
    None,
    CreateSemaphore, // no free key could be taken
    SetSemaphore,    // the new set could not be made free
    FindSemaphore,   // no set under the key given
    CreateFile,
    OpenFile,
    FileTooShort,    // the file holds fewer bytes than the size given
    Map,
};

// What went wrong: the step, and errno of the call that failed (0 when no
// call failed). False when nothing did.
struct FrameBufferFailure {
    FrameBufferStep step = FrameBufferStep::None;
    int error = 0;
    explicit operator bool() const { return step != FrameBufferStep::None; }
};

// One end of the shared frame buffer: the file mapped whole, the view of its
// header and the semaphore that guards it. The creating end (the client)
// makes the file and the semaphore and removes both; the attaching end (the
// player) only unmaps. Every clear and copy stays inside the mapping's pixel
// space. Lock and Unlock may come from any thread; the other operations
// belong to one thread at a time.
class SharedFrameBuffer {
public:
    SharedFrameBuffer() = default;
    ~SharedFrameBuffer();
    SharedFrameBuffer(SharedFrameBuffer&& other) noexcept;
    SharedFrameBuffer& operator=(SharedFrameBuffer&& other) noexcept;
    SharedFrameBuffer(const SharedFrameBuffer&) = delete;
    SharedFrameBuffer& operator=(const SharedFrameBuffer&) = delete;

    // Where the random parts of the semaphore key and the file name come
    // from: each call gives the next number. The system's random source
    // unless a test puts its own in, to plant something where Create looks.
    using NameDraw = std::function<uint32_t()>;
    static NameDraw SystemNameDraw();
    void DrawNamesFrom(NameDraw draw) { nameDraw = std::move(draw); }

    // Makes a free owner-only semaphore under a freshly drawn key (never one
    // already taken) and a new owner-only file under a freshly drawn name
    // (never through an existing name or link), maps it, clears
    // destPitch × height pixel bytes and fills the header. On failure
    // nothing is left behind; Path() still names the file tried.
    FrameBufferFailure Create(FrameHeaderLayout layout, int32_t width, int32_t height, int32_t destPitch,
                              const int32_t crop[4]);
    // Finds the semaphore by its key and maps size bytes of the file at path.
    FrameBufferFailure Attach(key_t key, const std::string& path, size_t size, FrameHeaderLayout layout);
    // The creator removes the file's name and the semaphore now; the
    // mapping stays until this end goes. A lock held ends with the set.
    void RemoveShared();

    bool IsMapped() const { return base != nullptr; }
    FrameHeaderView Header() const { return FrameHeaderView(base, layout); }
    // The start of the pixels; null when not mapped.
    uint8_t* Pixels() const { return base ? base + kFrameHeaderSize : nullptr; }
    // Does a width × height picture fit this mapping?
    bool Fits(int64_t width, int64_t height) const { return base && FrameFits(width, height, size); }

    // Takes the semaphore, waiting at most timeoutMs (negative: no limit).
    bool Lock(int timeoutMs);
    // Releases the semaphore when this end holds it; true when nothing had to
    // be released. An unlock after a lock that failed never adds to it.
    bool Unlock();
    bool HoldsLock() const { return holdsLock.load(); }

    // Copies width × height pixels, rows pitch bytes apart, to the start of
    // the pixels, rows width × 4 apart. False, with nothing written, when
    // they do not fit.
    bool WritePixels(const uint8_t* pixels, int width, int height, int pitch);
    // Clears the first bytes of the pixels, never more than the pixel space.
    void ClearPixels(uint64_t bytes);

    const std::string& Path() const { return path; }
    key_t SemaphoreKey() const { return semaphoreKey; }
    int SemaphoreId() const { return semaphoreId; }
    size_t Size() const { return size; }

private:
    FrameBufferFailure Map(int fd, size_t bytes);
    void Release();

    bool creator = false;
    int semaphoreId = -1;
    key_t semaphoreKey = 0;
    std::string path;
    int fd = -1;
    uint8_t* base = nullptr;
    size_t size = 0;
    FrameHeaderLayout layout = NativeFrameHeaderLayout();
    std::atomic<bool> holdsLock{false};
    NameDraw nameDraw = SystemNameDraw();
};

