// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "GuardedMapping.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A small ring of decoded video frames in a shared file, written by the tap
// in the web process and read by the player. The files lie in a folder the
// player makes for its rings alone (the engine's sandbox shares it with the
// web process; that process's /dev/shm is its own). Owner-only (0600), made
// exclusively (never through an existing name or a link), one ring per
// video sink.
//
// Each slot is a sequence lock: its sequence is odd while the writer fills
// it and 2 * n once frame n (counted from 1) is complete; the header's
// `latest` is the newest complete frame. A reader copies a slot and keeps
// the copy only if the slot's sequence was 2 * n before and after.
//
// The writer holds an exclusive flock on the ring's file for as long as it
// writes (from before the header's magic is set): a reader that can take a
// shared one knows that the writer is gone, its sink ended or its process
// killed, and that no frame will come.
//
// Each new frame also adds one to the header's `frameSignal` and wakes the
// futex on it (a shared futex: the word lies in the mapping both processes
// share, whatever their namespaces), so that a reader can sleep until the
// next frame rather than poll.
//
// The writer's process is the page's, which the player does not trust: a
// reader opens only regular files of its user without blocking (a FIFO
// planted at a ring's name cannot hold it), survives the file shrinking
// under its mapping (GuardedMapping: the ring then reads as empty and says
// it is broken), hands on only frames whose layout fits their slot and a
// picture's plausible size, and keeps waking itself for nothing (a futex
// woken in a loop) from costing more than a few hundred wake-ups a second.
//
// The header also says what the frames are of, under a sequence lock of its
// own: the address of the media the sink's pipeline plays, the pipeline's
// name (the engine names it after its element's id attribute) and the
// video's natural size, so that the player can tell which page element a
// ring belongs to.
namespace videotap {

constexpr uint32_t kMagic = 0x4B565450; // "KVTP"
constexpr uint32_t kVersion = 3;
constexpr uint32_t kSlotCount = 3;
// Room for a 1920 x 1080 picture of four bytes a pixel; larger frames are
// counted as dropped.
constexpr uint32_t kSlotBytes = 1920 * 1080 * 4;
constexpr uint32_t kSourceBytes = 4096;
constexpr uint32_t kPipelineBytes = 256;
// Frames wider or taller than this are not handed on, whatever a slot says.
constexpr uint32_t kMaxFrameSide = 8192;

struct SlotHeader {
    std::atomic<uint64_t> sequence;
    uint32_t width;
    uint32_t height;
    uint32_t stride;
    uint32_t format; // a GStreamer format name as four characters, e.g. "BGRx"
    uint64_t presentationNs;
    uint32_t bytes;
    uint32_t reserved;
};

struct RingHeader {
    uint32_t magic;
    uint32_t version;
    uint32_t slotCount;
    uint32_t slotBytes;
    std::atomic<uint64_t> latest;
    std::atomic<uint64_t> dropped;
    // CLOCK_MONOTONIC time of the newest frame's writing.
    std::atomic<uint64_t> writtenNs;
    std::atomic<uint64_t> sourceSequence;
    std::atomic<uint32_t> frameSignal; // a futex word
    uint32_t sourceWidth;
    uint32_t sourceHeight;
    char source[kSourceBytes]; // NUL-terminated; "" when the pipeline has no address
    char pipeline[kPipelineBytes]; // NUL-terminated, cut at its room
};

static_assert(std::atomic<uint64_t>::is_always_lock_free, "the ring needs lock-free 64-bit atomics");
static_assert(sizeof(std::atomic<uint32_t>) == 4 && std::atomic<uint32_t>::is_always_lock_free,
              "the frame signal is a futex word");

constexpr size_t kSlotStride = (sizeof(SlotHeader) + kSlotBytes + 63) / 64 * 64;
constexpr size_t kSlotsOffset = (sizeof(RingHeader) + 63) / 64 * 64;
constexpr size_t kRingBytes = kSlotsOffset + kSlotCount * kSlotStride;

uint32_t FormatCode(const char* name);

// The path of a ring: the player's ring folder, a number the web process
// drew for itself and the sink's number in that process,
// "<base>/ring-<process>-<n>"; every ring of a folder starts with
// RingPrefix(base).
std::string RingName(const std::string& base, long process, int index);
std::string RingPrefix(const std::string& base);
// The paths of the rings of a folder that exist now.
std::vector<std::string> ExistingRings(const std::string& base);

// Removes a ring's file name; a process that has it mapped keeps its mapping. The
// reader removes the rings it is done with: the tap cannot, as a web process
// is often ended without running its exit handlers.
void RemoveRing(const std::string& name);

class RingWriter {
public:
    // Makes the ring exclusively; false (with errno's reason in `error`) when
    // the name exists (a link included) or the file is refused.
    bool Create(const std::string& name, std::string* error);
    ~RingWriter();
    RingWriter() = default;
    RingWriter(const RingWriter&) = delete;
    RingWriter& operator=(const RingWriter&) = delete;

    // Copies one frame of `height` rows of `rowBytes` bytes, `stride` apart
    // in `pixels`; false (and counted as dropped) when it does not fit.
    bool Write(const uint8_t* pixels, uint32_t width, uint32_t height, uint32_t stride, uint32_t rowBytes,
               uint32_t format, uint64_t presentationNs);
    // Says what the frames are of; written only when it changed.
    void SetSource(const std::string& address, const std::string& pipelineName, uint32_t width, uint32_t height);
    const std::string& Name() const { return name; }

private:
    std::string name;
    int fd = -1; // holds the writer's lock
    uint8_t* base = nullptr;
    uint64_t written = 0;
    uint64_t sourcesWritten = 0;
    std::string source;
    std::string pipelineName;
    uint32_t sourceWidth = 0;
    uint32_t sourceHeight = 0;
};

// What a ring's frames are of, as its writer said.
struct Source {
    std::string address;
    std::string pipeline;
    uint32_t width = 0;
    uint32_t height = 0;
    uint64_t writtenNs = 0;
};

// A frame's number and its picture's layout, as its slot says.
struct FrameInfo {
    uint64_t number = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t stride = 0;
    uint32_t format = 0;
    uint64_t presentationNs = 0;
};

// A frame copied out of the ring, for a reader that keeps it.
struct Frame : FrameInfo {
    std::vector<uint8_t> pixels;
};

// A frame as it lies in the ring, valid while its slot is not written again.
struct FrameView : FrameInfo {
    const uint8_t* pixels = nullptr;
};

class RingReader {
public:
    // Maps an existing ring; false when there is none or it is not a ring of
    // this layout.
    bool Open(const std::string& name, std::string* error);
    ~RingReader();
    RingReader() = default;
    RingReader(const RingReader&) = delete;
    RingReader& operator=(const RingReader&) = delete;

    // Copies the newest frame into `frame` when it is newer than the one
    // last read; false when there is none.
    bool ReadNewest(Frame* frame);
    // Hands the newest frame, when it is newer than the one last read, to
    // `use` where it lies, so that it is copied once, straight to where it
    // goes. The writer would have to write kSlotCount frames meanwhile to
    // reach it; if it did, the frame is handed again from its new slot (at
    // most a few times), so the last call `use` got is whole. False when no
    // whole frame was handed.
    template <typename Use>
    bool ReadNewestInPlace(Use use)
    {
        FrameView view;
        for (int attempt = 0; attempt < 4; ++attempt) {
            const uint64_t before = NewestInPlace(&view);
            if (before == 0)
                return false;
            use(static_cast<const FrameView&>(view));
            if (StillWhole(view.number, before)) {
                lastRead = view.number;
                return true;
            }
        }
        return false;
    }
    // False while the writer is changing it (try again later).
    bool ReadSource(Source* source) const;
    // The newest frame is handed again by the next read.
    void ReadAgain() { lastRead = 0; }
    // Whether a frame newer than the last read one is there.
    bool HasNewFrame() const;
    // The number of the newest frame written; 0 before the first.
    uint64_t Newest() const;
    // Sleeps until a frame newer than `number` is written, at most
    // `timeoutMs`; true when there is one, false when the time ran out or
    // the sleep was woken with no new frame. One waiting thread a ring (any
    // thread: it reads the mapping only).
    bool WaitForFrameAfter(uint64_t number, int timeoutMs) const;
    // Wakes every thread waiting for a frame of this ring now.
    void WakeWaiters() const;
    // Whether the writer is gone (its sink ended or its process died) or
    // the ring broke: no frame will come.
    bool WriterGone() const;
    // Whether the ring's file shrank under the mapping: it reads as empty.
    bool Broken() const { return mapping.Broken(); }
    uint64_t Dropped() const;

private:
    // The newest unread complete frame in `view`; its slot's sequence, 0
    // when there is none.
    uint64_t NewestInPlace(FrameView* view) const;
    bool StillWhole(uint64_t number, uint64_t sequence) const;

    int fd = -1; // to look at the writer's lock
    GuardedMapping mapping;
    const uint8_t* base = nullptr;
    uint64_t lastRead = 0;
    mutable std::atomic<int> emptyWakes{0}; // of the waiting thread

};

} // namespace videotap
