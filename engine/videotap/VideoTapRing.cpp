// SPDX-License-Identifier: LGPL-2.1-or-later
#include "VideoTapRing.h"

#include <dirent.h>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

namespace videotap {
namespace {

// Frame n lives in slot n mod kSlotCount: with three slots frames 1, 4 and 7 share slot 1, so
// writing frame n overwrites frame n - 3. The cast drops const so that writer and reader can share
// this helper; the reader only reads through the result.
SlotHeader* SlotAt(const uint8_t* base, uint64_t frame)
{
    return reinterpret_cast<SlotHeader*>(const_cast<uint8_t*>(base) + kSlotsOffset + (frame % kSlotCount) * kSlotStride);
}

// The pixels start right after the slot's header; kSlotStride leaves kSlotBytes of room for them
// and is rounded up to 64 bytes.
uint8_t* PixelsOf(SlotHeader* slot)
{
    return reinterpret_cast<uint8_t*>(slot) + sizeof(SlotHeader);
}

// A shared futex on the header's frame signal: the word is in a mapping of
// the same file in both processes.
long Futex(const RingHeader* header, int operation, uint32_t value, const timespec* timeout)
{
    // The atomic is passed as its raw 32-bit word, which the header's static_assert requires to be
    // four bytes and lock-free. For FUTEX_WAIT the result is 0 on a wake and -1 with errno set
    // otherwise.
    auto* word = const_cast<std::atomic<uint32_t>*>(&header->frameSignal);
    return syscall(SYS_futex, reinterpret_cast<uint32_t*>(word), operation, value, timeout, nullptr, 0);
}

// A waiter woken this many times in a row with no new frame pauses this
// long after each further one: at most a few hundred empty wake-ups a
// second reach it however often the writer wakes the futex.
constexpr int kEmptyWakesBeforePause = 4;
constexpr long kEmptyWakePauseNs = 2000000;

// Every ring file's name starts so; nothing else of its folder is taken.
constexpr const char* kRingFilePrefix = "ring-";

} // namespace

// Packs up to four characters, the first in the low byte. A null name gives 0, and a shorter name
// leaves the higher bytes zero, so "RGB" has a zero top byte.
uint32_t FormatCode(const char* name)
{
    uint32_t code = 0;
    for (int i = 0; i < 4 && name && name[i]; ++i)
        code |= static_cast<uint32_t>(static_cast<uint8_t>(name[i])) << (8 * i);
    return code;
}

// For example, base "dir", process 42 and index 0 give "dir/ring-42-0".
std::string RingName(const std::string& base, long process, int index)
{
    return RingPrefix(base) + std::to_string(process) + "-" + std::to_string(index);
}

std::string RingPrefix(const std::string& base)
{
    return base + "/" + kRingFilePrefix;
}

// Takes any entry whose name starts with the prefix, whatever its type. A folder that is missing
// or cannot be opened gives an empty list. The sort is by characters, so "ring-5-10" comes before
// "ring-5-2".
std::vector<std::string> ExistingRings(const std::string& base)
{
    std::vector<std::string> names;
    DIR* folder = opendir(base.c_str());
    if (!folder)
        return names;
    const size_t prefixLength = std::strlen(kRingFilePrefix);
    while (const dirent* entry = readdir(folder))
        if (std::strncmp(entry->d_name, kRingFilePrefix, prefixLength) == 0)
            names.push_back(base + "/" + entry->d_name);
    closedir(folder);
    std::sort(names.begin(), names.end());
    return names;
}

// The result of unlink is ignored, so removing a name that is already gone does nothing.
void RemoveRing(const std::string& name)
{
    unlink(name.c_str());
}

bool RingWriter::Create(const std::string& ringName, std::string* error)
{
    // With O_CREAT and O_EXCL, any existing name fails with EEXIST, a symbolic link included.
    const int made = open(ringName.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (made < 0) {
        *error = ringName + ": " + std::strerror(errno);
        return false;
    }
    // Nobody else has the file open yet: the lock is taken at once.
    if (flock(made, LOCK_EX | LOCK_NB) != 0 || ftruncate(made, kRingBytes) != 0) {
        *error = ringName + ": " + std::strerror(errno);
        close(made);
        unlink(ringName.c_str());
        return false;
    }
    void* mapped = mmap(nullptr, kRingBytes, PROT_READ | PROT_WRITE, MAP_SHARED, made, 0);
    if (mapped == MAP_FAILED) {
        *error = ringName + ": " + std::strerror(errno);
        close(made);
        unlink(ringName.c_str());
        return false;
    }
    // The members are set only once every step has succeeded, so after a failed Create the
    // destructor does nothing.
    fd = made;
    base = static_cast<uint8_t*>(mapped);
    name = ringName;
    // Placement new starts the lifetime of the header's and slots' atomics in the mapped memory;
    // the zero-filled file already holds latest 0 and sequence 0.
    RingHeader* header = new (base) RingHeader();
    for (uint32_t i = 0; i < kSlotCount; ++i)
        new (SlotAt(base, i)) SlotHeader();
    header->slotCount = kSlotCount;
    header->slotBytes = kSlotBytes;
    header->version = kVersion;
    // The fence orders the layout fields before the magic, so a reader that sees kMagic also sees
    // them.
    std::atomic_thread_fence(std::memory_order_release);
    header->magic = kMagic;
    return true;
}

RingWriter::~RingWriter()
{
    // Closing the file descriptor drops the exclusive lock, and from then on WriterGone is true
    // for readers. A reader that already has the ring mapped keeps its pages after the unlink.
    if (base) {
        munmap(base, kRingBytes);
        unlink(name.c_str());
        close(fd);
    }
}

bool RingWriter::Write(const uint8_t* pixels, uint32_t width, uint32_t height, uint32_t stride, uint32_t rowBytes,
                       uint32_t format, uint64_t presentationNs)
{
    RingHeader* header = reinterpret_cast<RingHeader*>(base);
    // For example, a 3840 x 2160 frame needs 33,177,600 bytes, more than kSlotBytes (8,294,400),
    // so it is only counted as dropped.
    if (!base || rowBytes > stride || static_cast<uint64_t>(rowBytes) * height > kSlotBytes) {
        if (base)
            header->dropped.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    // Frames are numbered from 1: frame 1 goes to slot 1, whose sequence is 1 while it is filled
    // and 2 once it is done.
    const uint64_t frame = ++written;
    SlotHeader* slot = SlotAt(base, frame);
    // The odd sequence is stored before any field changes, and the fence keeps it ahead of the
    // field and pixel writes that follow.
    slot->sequence.store(2 * frame - 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    slot->width = width;
    slot->height = height;
    // The slot records the packed row length, because the rows are copied without the source's
    // padding.
    slot->stride = rowBytes;
    slot->format = format;
    slot->presentationNs = presentationNs;
    slot->bytes = rowBytes * height;
    uint8_t* target = PixelsOf(slot);
    // When the rows are contiguous, one copy does it. Otherwise each row is copied alone: with
    // rowBytes 2560 and stride 2816, 2560 bytes are taken from every 2816.
    if (stride == rowBytes)
        std::memcpy(target, pixels, static_cast<size_t>(rowBytes) * height);
    else
        for (uint32_t row = 0; row < height; ++row)
            std::memcpy(target + static_cast<size_t>(row) * rowBytes, pixels + static_cast<size_t>(row) * stride, rowBytes);
    slot->sequence.store(2 * frame, std::memory_order_release);
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    header->writtenNs.store(static_cast<uint64_t>(now.tv_sec) * 1000000000u + now.tv_nsec, std::memory_order_relaxed);
    // latest is published only after the slot's even sequence; its release pairs with the acquire
    // in NewestInPlace.
    header->latest.store(frame, std::memory_order_release);
    // The signal goes up after latest does, so a waiter that read the old signal either sees the
    // new frame or has its FUTEX_WAIT return at once.
    header->frameSignal.fetch_add(1, std::memory_order_release);
    Futex(header, FUTEX_WAKE, INT32_MAX, nullptr);
    return true;
}

void RingWriter::SetSource(const std::string& address, const std::string& pipeline, uint32_t width, uint32_t height)
{
    // An unchanged source returns early, so the hook calling this for every frame does not bump
    // the source sequence each time.
    if (!base || (address == source && pipeline == pipelineName && width == sourceWidth && height == sourceHeight))
        return;
    source = address;
    pipelineName = pipeline;
    sourceWidth = width;
    sourceHeight = height;
    RingHeader* header = reinterpret_cast<RingHeader*>(base);
    // Same odd-then-even scheme as the slots, on a counter of its own.
    const uint64_t change = ++sourcesWritten;
    header->sourceSequence.store(2 * change - 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    header->sourceWidth = width;
    header->sourceHeight = height;
    // Cut to the room minus one for the NUL: an address of 5000 bytes keeps 4095.
    const size_t length = std::min<size_t>(address.size(), kSourceBytes - 1);
    std::memcpy(header->source, address.data(), length);
    header->source[length] = '\0';
    const size_t nameLength = std::min<size_t>(pipeline.size(), kPipelineBytes - 1);
    std::memcpy(header->pipeline, pipeline.data(), nameLength);
    header->pipeline[nameLength] = '\0';
    header->sourceSequence.store(2 * change, std::memory_order_release);
}

bool RingReader::Open(const std::string& name, std::string* error)
{
    // Non-blocking: a FIFO at the name would otherwise hold the reader
    // until someone writes into it.
    const int opened = open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (opened < 0) {
        *error = name + ": " + std::strerror(errno);
        return false;
    }
    // Rejects anything that is not a regular file, is smaller than a ring or belongs to another
    // user.
    struct stat about {};
    if (fstat(opened, &about) != 0 || !S_ISREG(about.st_mode) || static_cast<size_t>(about.st_size) < kRingBytes ||
        about.st_uid != geteuid()) {
        *error = name + ": not a frame ring of this user";
        close(opened);
        return false;
    }
    // Mapped through the guard before the header is read, so a file shrunk meanwhile reads as
    // zeros rather than raising SIGBUS, and its zero magic then fails the check.
    GuardedMapping mapped;
    if (!mapped.Map(opened, kRingBytes)) {
        *error = name + ": " + std::strerror(errno);
        close(opened);
        return false;
    }
    const RingHeader* header = reinterpret_cast<const RingHeader*>(mapped.Data());
    // Broken is tested after the header's reads, because a shrink during them would have turned
    // them into zeros.
    if (header->magic != kMagic || header->version != kVersion || header->slotCount != kSlotCount ||
        header->slotBytes != kSlotBytes || mapped.Broken()) {
        *error = name + ": not a frame ring of this layout";
        close(opened);
        return false;
    }
    // base is set last; every other method treats a null base as a ring that is not open.
    fd = opened;
    mapping = std::move(mapped);
    base = mapping.Data();
    return true;
}

RingReader::~RingReader()
{
    if (base)
        close(fd);
}

bool RingReader::WriterGone() const
{
    if (Broken())
        return true;
    // A shared lock is granted only while no exclusive lock is held. It is released at once, so it
    // never stands in the writer's way. Any flock failure counts as the writer being present.
    if (!base || flock(fd, LOCK_SH | LOCK_NB) != 0)
        return false;
    flock(fd, LOCK_UN);
    return true;
}

bool RingReader::ReadNewest(Frame* frame)
{
    return ReadNewestInPlace([frame](const FrameView& view) {
        static_cast<FrameInfo&>(*frame) = view;
        // Copies stride * height bytes, the slot's stride being the packed row length. If the slot
        // was reused during the copy, the lambda runs again and overwrites the copy.
        frame->pixels.assign(view.pixels, view.pixels + static_cast<size_t>(view.stride) * view.height);
    });
}

uint64_t RingReader::NewestInPlace(FrameView* view) const
{
    if (!base)
        return 0;
    const RingHeader* header = reinterpret_cast<const RingHeader*>(base);
    // Returns the slot's sequence, 2 * newest, which is never 0 since frames start at 1, so 0 can
    // mean no frame.
    for (int attempt = 0; attempt < 4; ++attempt) {
        const uint64_t newest = header->latest.load(std::memory_order_acquire);
        if (newest == 0 || newest == lastRead)
            return 0;
        SlotHeader* slot = SlotAt(base, newest);
        const uint64_t before = slot->sequence.load(std::memory_order_acquire);
        // An odd sequence, or another frame's, means the writer is in this slot or has moved past
        // it, so latest is read again.
        if (before != 2 * newest)
            continue;
        view->number = newest;
        view->width = slot->width;
        view->height = slot->height;
        view->stride = slot->stride;
        view->format = slot->format;
        view->presentationNs = slot->presentationNs;
        view->pixels = PixelsOf(slot);
        // What the header says must fit the slot, or nothing is handed.
        if (static_cast<uint64_t>(view->stride) * view->height > kSlotBytes || view->stride < view->width * 4ull ||
            view->width > kMaxFrameSide || view->height > kMaxFrameSide)
            continue;
        return before;
    }
    return 0;
}

bool RingReader::StillWhole(uint64_t number, uint64_t sequence) const
{
    // The fence keeps the sequence load after the reads of the pixels; an unchanged sequence means
    // the writer did not touch the slot meanwhile.
    std::atomic_thread_fence(std::memory_order_acquire);
    return SlotAt(base, number)->sequence.load(std::memory_order_relaxed) == sequence;
}

bool RingReader::ReadSource(Source* source) const
{
    if (!base)
        return false;
    const RingHeader* header = reinterpret_cast<const RingHeader*>(base);
    const uint64_t before = header->sourceSequence.load(std::memory_order_acquire);
    // An odd sequence means the writer is mid-change; the caller retries rather than this
    // spinning.
    if (before % 2 != 0)
        return false;
    char address[kSourceBytes];
    std::memcpy(address, header->source, kSourceBytes);
    // The forced NUL keeps the string within its room even when the writer's bytes lack one.
    address[kSourceBytes - 1] = '\0';
    char pipeline[kPipelineBytes];
    std::memcpy(pipeline, header->pipeline, kPipelineBytes);
    pipeline[kPipelineBytes - 1] = '\0';
    const uint32_t width = header->sourceWidth;
    const uint32_t height = header->sourceHeight;
    std::atomic_thread_fence(std::memory_order_acquire);
    if (header->sourceSequence.load(std::memory_order_relaxed) != before)
        return false;
    source->address = address;
    source->pipeline = pipeline;
    source->width = width;
    source->height = height;
    // Read outside the source lock; it changes with every frame.
    source->writtenNs = header->writtenNs.load(std::memory_order_relaxed);
    return true;
}

bool RingReader::HasNewFrame() const
{
    if (!base)
        return false;
    const uint64_t newest = reinterpret_cast<const RingHeader*>(base)->latest.load(std::memory_order_acquire);
    return newest != 0 && newest != lastRead;
}

uint64_t RingReader::Newest() const
{
    return base ? reinterpret_cast<const RingHeader*>(base)->latest.load(std::memory_order_acquire) : 0;
}

bool RingReader::WaitForFrameAfter(uint64_t number, int timeoutMs) const
{
    if (!base)
        return false;
    const RingHeader* header = reinterpret_cast<const RingHeader*>(base);
    // The signal is read before the frame number: a frame written after
    // this look changes the signal, and the wait returns at once.
    const uint32_t signal = header->frameSignal.load(std::memory_order_acquire);
    if (Newest() != number) {
        emptyWakes.store(0, std::memory_order_relaxed);
        return true;
    }
    // For example, 1500 ms becomes {1, 500000000}, a relative timeout.
    const timespec timeout = {timeoutMs / 1000, static_cast<long>(timeoutMs % 1000) * 1000000};
    // FUTEX_WAIT also returns at once with EAGAIN when the word no longer equals the signal, or
    // with EINTR; only ETIMEDOUT counts as a timeout.
    const bool timedOut = Futex(header, FUTEX_WAIT, signal, &timeout) != 0 && errno == ETIMEDOUT;
    if (Newest() != number) {
        emptyWakes.store(0, std::memory_order_relaxed);
        return true;
    }
    // Woken again and again with no frame: a writer waking the futex in a
    // loop. Each further empty wake-up pauses a little.
    if (timedOut) {
        emptyWakes.store(0, std::memory_order_relaxed);
    } else if (emptyWakes.fetch_add(1, std::memory_order_relaxed) >= kEmptyWakesBeforePause) {
        const timespec pause = {0, kEmptyWakePauseNs};
        nanosleep(&pause, nullptr);
    }
    return false;
}

void RingReader::WakeWaiters() const
{
    if (base)
        Futex(reinterpret_cast<const RingHeader*>(base), FUTEX_WAKE, INT32_MAX, nullptr);
}

uint64_t RingReader::Dropped() const
{
    // Counts the frames the writer refused because they did not fit a slot.
    return base ? reinterpret_cast<const RingHeader*>(base)->dropped.load(std::memory_order_relaxed) : 0;
}

} // namespace videotap
