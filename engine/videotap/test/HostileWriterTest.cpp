// SPDX-License-Identifier: LGPL-2.1-or-later
// A ring's writer is the page's process, which may be hostile: whatever it
// does to its ring, a reader neither blocks, crashes nor hands on a frame
// that does not fit its slot.
#include "RingFolder.h"
#include "VideoTapRing.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/futex.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <random>
#include <thread>

namespace {

RingFolder& Folder()
{
    // Function-local static, so every ring in this test process shares one folder, made on first
    // use and emptied and removed by the RingFolder destructor at process exit.
    static RingFolder folder;
    return folder;
}

// A ring with one good frame, its reader, and the writer's own view of the
// file, through which the test misbehaves as a hostile writer would.
struct HostileRing {
    videotap::RingWriter writer;
    videotap::RingReader reader;
    // The writer's own descriptor and shared mapping of the ring file; they stay -1 and null when
    // open or mmap fails, and the destructor undoes only what succeeded.
    int file = -1;
    uint8_t* bytes = nullptr;

    explicit HostileRing(int index)
    {
        std::string error;
        const std::string name = videotap::RingName(Folder().path, getpid(), index);
        if (!writer.Create(name, &error) || !reader.Open(name, &error))
            ADD_FAILURE() << error;
        // A 16 x 8 BGRx picture, 16 * 4 = 64 bytes a row and 512 in all; the Write below publishes
        // it as the ring's first frame.
        const std::vector<uint8_t> picture(16 * 4 * 8, 0x40);
        writer.Write(picture.data(), 16, 8, 64, 64, videotap::FormatCode("BGRx"), 1000);
        file = open(name.c_str(), O_RDWR | O_CLOEXEC);
        // MAP_SHARED over the same file, so stores through bytes land in the pages the reader maps
        // too.
        void* mapped = mmap(nullptr, videotap::kRingBytes, PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);
        bytes = mapped == MAP_FAILED ? nullptr : static_cast<uint8_t*>(mapped);
    }
    ~HostileRing()
    {
        if (bytes)
            munmap(bytes, videotap::kRingBytes);
        if (file >= 0)
            close(file);
    }
    videotap::RingHeader* Header() { return reinterpret_cast<videotap::RingHeader*>(bytes); }
    videotap::SlotHeader* Slot(uint64_t frame)
    {
        // The frame number modulo kSlotCount picks the slot, so frame 1 and frame kSlotCount + 1
        // share a slot, and frame kSlotCount lands in slot 0.
        return reinterpret_cast<videotap::SlotHeader*>(bytes + videotap::kSlotsOffset +
                                                       (frame % videotap::kSlotCount) * videotap::kSlotStride);
    }
};

// What the reader may hand on: a frame that lies within its slot.
void ExpectOnlyFittingFrames(videotap::RingReader& reader)
{
    // The callback only checks bounds, so a reader that refuses to hand on a frame passes too;
    // what fails is a frame outside its slot.
    for (int i = 0; i < 8; ++i) {
        reader.ReadAgain();
        reader.ReadNewestInPlace([](const videotap::FrameView& frame) {
            // Widened to 64 bits before multiplying: in 32 bits a stride of 2^20 and a height of
            // 2^12 would wrap to 0 and pass.
            EXPECT_LE(static_cast<uint64_t>(frame.stride) * frame.height, videotap::kSlotBytes);
            EXPECT_GE(frame.stride, frame.width * 4ull);
            EXPECT_LE(frame.width, videotap::kMaxFrameSide);
            EXPECT_LE(frame.height, videotap::kMaxFrameSide);
            // Every byte the frame claims is readable.
            volatile uint8_t last = 0;
            // Reading the frame's last claimed byte faults if the reader handed on bytes past its
            // mapping; volatile keeps the load from being dropped.
            if (frame.height > 0 && frame.stride > 0)
                last = frame.pixels[static_cast<size_t>(frame.stride) * frame.height - 1];
            (void)last;
        });
    }
}

struct Misdeed {
    const char* what;
    std::function<void(HostileRing&)> act;
    // The value reader.Broken() must report once the misdeed is done.
    bool breaksTheRing;
};

TEST(HostileWriter, ARingMisusedByItsWriterNeverTakesTheReaderDown)
{
    // A fixed seed, so every run makes the same garbage headers.
    std::mt19937 random(7);
    const std::vector<Misdeed> misdeeds = {
        {"truncated to nothing", [](HostileRing& ring) { ASSERT_EQ(ftruncate(ring.file, 0), 0); }, true},
        {"cut inside a slot",
         [](HostileRing& ring) { ASSERT_EQ(ftruncate(ring.file, videotap::kSlotsOffset + 4096), 0); }, true},
        {"grown", [](HostileRing& ring) { ASSERT_EQ(ftruncate(ring.file, 2 * videotap::kRingBytes), 0); }, false},
        {"random headers and slot sizes",
         [&random](HostileRing& ring) {
             // Frames 1 to kSlotCount reach each slot once. Each sequence is set to twice its
             // frame number, as the last case does for frame 2.
             for (uint64_t frame = 1; frame <= videotap::kSlotCount; ++frame) {
                 videotap::SlotHeader* slot = ring.Slot(frame);
                 slot->width = random();
                 // Height 1 in about a quarter of cases and a stride of width * 4 in about half,
                 // so some headers pass the stride check and meet only the size bounds.
                 slot->height = random() % 4 == 0 ? 1 : random();
                 slot->stride = random() % 2 ? random() : slot->width * 4;
                 slot->bytes = random();
                 slot->sequence.store(2 * frame);
             }
             ring.Header()->latest.store(videotap::kSlotCount);
         },
         false},
        {"a frame as wide as its slot, one row high",
         [](HostileRing& ring) {
             videotap::SlotHeader* slot = ring.Slot(2);
             // Stride times height equals kSlotBytes exactly and the stride is width * 4: the
             // largest frame that still fits its slot.
             slot->width = videotap::kSlotBytes / 4;
             slot->height = 1;
             slot->stride = videotap::kSlotBytes;
             slot->sequence.store(4);
             ring.Header()->latest.store(2);
         },
         false},
    };
    // Counting from 1 gives each misdeed a ring of its own; the tests below use 20, 21 and 30.
    int index = 0;
    for (const Misdeed& misdeed : misdeeds) {
        SCOPED_TRACE(misdeed.what);
        HostileRing ring(++index);
        ASSERT_NE(ring.bytes, nullptr);
        misdeed.act(ring);
        ExpectOnlyFittingFrames(ring.reader);
        videotap::Source source;
        // ReadSource and Newest run on the misused ring too, so their paths must also return
        // without crashing; their results are not checked.
        ring.reader.ReadSource(&source);
        ring.reader.Newest();
        EXPECT_EQ(ring.reader.Broken(), misdeed.breaksTheRing);
        if (misdeed.breaksTheRing) {
            EXPECT_TRUE(ring.reader.WriterGone()) << "a broken ring brings no more frames";
            EXPECT_FALSE(ring.reader.HasNewFrame());
            // A 10 ms wait on a broken ring must end false, not block.
            EXPECT_FALSE(ring.reader.WaitForFrameAfter(0, 10));
        }
    }
}

TEST(HostileWriter, ASequenceFlippedWithoutEndNeverHoldsTheReader)
{
    HostileRing ring(20);
    ASSERT_NE(ring.bytes, nullptr);
    std::atomic<bool> stop{false};
    std::thread flipper([&] {
        // Every value of slot 1's sequence goes by, odd and even alike, with latest cycling 0 to
        // 4, while the main thread reads; the test passes if all 10000 reads return.
        for (uint64_t n = 0; !stop.load(std::memory_order_relaxed); ++n) {
            ring.Slot(1)->sequence.store(n);
            ring.Header()->latest.store(n % 5);
        }
    });
    for (int i = 0; i < 10000; ++i) {
        ring.reader.ReadAgain();
        ring.reader.ReadNewestInPlace([](const videotap::FrameView&) {});
    }
    stop = true;
    flipper.join();
    SUCCEED() << "every read returned";
}

// A writer that wakes the futex in a loop: the waiter still wakes for a
// real frame, and ends when asked.
TEST(HostileWriter, AWaiterWokenInALoopStillSeesTheNextFrame)
{
    HostileRing ring(21);
    ASSERT_NE(ring.bytes, nullptr);
    std::atomic<bool> stop{false};
    std::thread waker([&] {
        // Wakes every waiter on frameSignal over and over, though no frame has been written.
        while (!stop.load(std::memory_order_relaxed))
            syscall(SYS_futex, reinterpret_cast<uint32_t*>(&ring.Header()->frameSignal), FUTEX_WAKE, INT32_MAX,
                    nullptr, nullptr, 0);
    });
    // The number of the constructor's frame; the write below must show up as before + 1.
    const uint64_t before = ring.reader.Newest();
    auto seen = std::async(std::launch::async, [&] {
        for (;;)
            if (ring.reader.WaitForFrameAfter(before, 100))
                return ring.reader.Newest();
    });
    const std::vector<uint8_t> picture(16 * 4 * 8, 0x80);
    ASSERT_TRUE(ring.writer.Write(picture.data(), 16, 8, 64, 64, videotap::FormatCode("BGRx"), 2000));
    // A 30 second bound, so a waiter that never sees the frame fails the test.
    ASSERT_EQ(seen.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(seen.get(), before + 1);
    stop = true;
    waker.join();
}

// What else may lie at a ring's name: none of it is read as a ring, and a
// FIFO does not hold the reader in its open.
TEST(HostileWriter, WhatIsNoRingIsRefusedWithoutBlocking)
{
    const std::string base = videotap::RingName(Folder().path, getpid(), 30);
    const std::string fifo = base + "-fifo";
    const std::string folder = base + "-folder";
    const std::string link = base + "-link";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    // A link to a character device that the reader could read without end.
    ASSERT_EQ(symlink("/dev/zero", link.c_str()), 0);
    for (const std::string& name : {fifo, folder, link}) {
        SCOPED_TRACE(name);
        // The open runs on its own thread, so one that blocks shows up as a timeout rather than
        // hanging the test.
        auto opened = std::async(std::launch::async, [name] {
            videotap::RingReader reader;
            std::string error;
            return reader.Open(name, &error);
        });
        if (opened.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
            ADD_FAILURE() << "the open blocked";
            // Lets the blocked open go, so that the test can end.
            close(open(name.c_str(), O_WRONLY | O_NONBLOCK));
        }
        EXPECT_FALSE(opened.get());
    }
    // These three names go by hand.
    unlink(fifo.c_str());
    rmdir(folder.c_str());
    unlink(link.c_str());
}

} // namespace
