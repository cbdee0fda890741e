// SPDX-License-Identifier: LGPL-2.1-or-later
// The frame ring by itself: what a reader sees of what a writer wrote, and
// the refusals that keep a ring owner-only and its copies bounded.
#include "RingFolder.h"
#include "VideoTapRing.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

std::string UniqueName(const char* what)
{
    static RingFolder folder;
    return videotap::RingName(folder.path, getpid(), static_cast<int>(std::hash<std::string>()(what) % 1000000));
}

std::vector<uint8_t> Picture(uint32_t width, uint32_t height, uint8_t value)
{
    return std::vector<uint8_t>(static_cast<size_t>(width) * height * 4, value);
}

TEST(VideoTapRing, AReaderGetsTheNewestFrameOnceAndNothingOlder)
{
    videotap::RingWriter writer;
    std::string error;
    ASSERT_TRUE(writer.Create(UniqueName("newest"), &error)) << error;
    videotap::RingReader reader;
    ASSERT_TRUE(reader.Open(writer.Name(), &error)) << error;
    videotap::Frame frame;
    EXPECT_FALSE(reader.ReadNewest(&frame)) << "an empty ring has no frame";

    // More frames than slots, with a padded stride on the way in: the reader
    // gets the last one, packed.
    for (uint8_t value = 1; value <= 5; ++value) {
        std::vector<uint8_t> padded(static_cast<size_t>(20) * 3, 0xEE);
        for (int row = 0; row < 3; ++row)
            std::fill(padded.begin() + row * 20, padded.begin() + row * 20 + 16, value);
        ASSERT_TRUE(writer.Write(padded.data(), 4, 3, 20, 16, videotap::FormatCode("BGRx"), value * 1000));
    }
    ASSERT_TRUE(reader.ReadNewest(&frame));
    EXPECT_EQ(frame.number, 5u);
    EXPECT_EQ(frame.width, 4u);
    EXPECT_EQ(frame.height, 3u);
    EXPECT_EQ(frame.stride, 16u);
    EXPECT_EQ(frame.presentationNs, 5000u);
    EXPECT_EQ(frame.format, videotap::FormatCode("BGRx"));
    EXPECT_EQ(frame.pixels, Picture(4, 3, 5));
    EXPECT_FALSE(reader.ReadNewest(&frame)) << "the same frame again";

    const std::vector<uint8_t> next = Picture(4, 3, 6);
    ASSERT_TRUE(writer.Write(next.data(), 4, 3, 16, 16, videotap::FormatCode("BGRx"), 6000));
    ASSERT_TRUE(reader.ReadNewest(&frame));
    EXPECT_EQ(frame.number, 6u);
    EXPECT_EQ(frame.pixels, next);
}

TEST(VideoTapRing, AFrameLargerThanASlotIsDroppedAndCounted)
{
    videotap::RingWriter writer;
    std::string error;
    ASSERT_TRUE(writer.Create(UniqueName("large"), &error)) << error;
    videotap::RingReader reader;
    ASSERT_TRUE(reader.Open(writer.Name(), &error)) << error;
    const std::vector<uint8_t> huge = Picture(3840, 2160, 1);
    EXPECT_FALSE(writer.Write(huge.data(), 3840, 2160, 3840 * 4, 3840 * 4, videotap::FormatCode("BGRx"), 0));
    const std::vector<uint8_t> small = Picture(2, 2, 1);
    EXPECT_FALSE(writer.Write(small.data(), 2, 2, 4, 8, videotap::FormatCode("BGRx"), 0)) << "rows wider than the stride";
    EXPECT_EQ(reader.Dropped(), 2u);
    videotap::Frame frame;
    EXPECT_FALSE(reader.ReadNewest(&frame));
}

// A file or a link planted at a ring's name: neither is written through nor
// read as a ring.
TEST(VideoTapRing, ANameThatExistsIsNeverTakenOver)
{
    const std::string elsewhere = UniqueName("elsewhere") + ".target";
    for (const bool link : {false, true}) {
        const std::string name = UniqueName(link ? "taken-by-link" : "taken-by-file");
        const int target = open((link ? elsewhere : name).c_str(), O_CREAT | O_EXCL | O_RDWR, 0600);
        ASSERT_GE(target, 0);
        close(target);
        if (link) {
            ASSERT_EQ(symlink(elsewhere.c_str(), name.c_str()), 0);
        }
        videotap::RingWriter writer;
        std::string error;
        EXPECT_FALSE(writer.Create(name, &error)) << name;
        EXPECT_NE(error.find(name), std::string::npos) << error;

        // Nor is an empty or foreign object read as a ring.
        videotap::RingReader reader;
        EXPECT_FALSE(reader.Open(name, &error)) << name;
        struct stat about {};
        ASSERT_EQ(stat((link ? elsewhere : name).c_str(), &about), 0);
        EXPECT_EQ(about.st_size, 0) << "the planted file is left as it was";
        unlink(name.c_str());
        EXPECT_FALSE(reader.Open(name, &error)) << "no ring by that name";
    }
    unlink(elsewhere.c_str());
}

TEST(VideoTapRing, TheRingIsOwnerOnlyAndGoesWithItsWriter)
{
    std::string name;
    {
        videotap::RingWriter writer;
        std::string error;
        ASSERT_TRUE(writer.Create(UniqueName("owner"), &error)) << error;
        name = writer.Name();
        const int fd = open(name.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        struct stat about {};
        ASSERT_EQ(fstat(fd, &about), 0);
        close(fd);
        EXPECT_EQ(about.st_mode & 0777, 0600u);
    }
    const int gone = open(name.c_str(), O_RDONLY);
    EXPECT_LT(gone, 0);
}

// The reader removes the ring's name as soon as it opened it, and the
// writer's process is often killed: what tells the reader is the writer's lock.
TEST(VideoTapRing, AReaderTellsWhenItsWriterIsGone)
{
    std::string error;
    {
        auto writer = std::make_unique<videotap::RingWriter>();
        ASSERT_TRUE(writer->Create(UniqueName("writer ends"), &error)) << error;
        videotap::RingReader reader;
        ASSERT_TRUE(reader.Open(writer->Name(), &error)) << error;
        videotap::RemoveRing(writer->Name());
        EXPECT_FALSE(reader.WriterGone()) << "the writer is there";
        EXPECT_FALSE(reader.WriterGone()) << "looking does not take the writer's lock away";
        writer.reset();
        EXPECT_TRUE(reader.WriterGone()) << "the writer ended";
    }

    // A writer in a process of its own that is killed while it holds the ring.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const std::string name = UniqueName("writer killed");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        videotap::RingWriter writer;
        std::string childError;
        const char made = writer.Create(name, &childError) ? 'y' : 'n';
        (void)!write(ready[1], &made, 1);
        pause();
        _exit(0);
    }
    close(ready[1]);
    char made = 0;
    ASSERT_EQ(read(ready[0], &made, 1), 1);
    close(ready[0]);
    videotap::RingReader reader;
    const bool opened = made == 'y' && reader.Open(name, &error);
    videotap::RemoveRing(name);
    EXPECT_TRUE(opened) << error;
    EXPECT_FALSE(reader.WriterGone()) << "the writer's process lives";
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_TRUE(reader.WriterGone()) << "the writer's process was killed";
}

} // namespace
