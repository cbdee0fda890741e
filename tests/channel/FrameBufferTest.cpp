// SPDX-License-Identifier: LGPL-2.1-or-later
#include "SharedFrameBuffer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sys/sem.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// No cropping on any of the four edges.
const int32_t kNoCrop[4] = {0, 0, 0, 0};

// A buffer made as the client makes it: 640 × 480, pitch 2560.
FrameBufferFailure Create(SharedFrameBuffer& buffer)
{
    // 2560 is 640 × 4: four bytes a pixel with no row padding.
    return buffer.Create(NativeFrameHeaderLayout(), 640, 480, 2560, kNoCrop);
}

TEST(SharedFrameBufferCreate, MakesAnOwnerOnlyExactlySizedFileWithStarLastAndAFreeSemaphore)
{
    SharedFrameBuffer buffer;
    ASSERT_FALSE(Create(buffer));
    struct stat info = {};
    ASSERT_EQ(stat(buffer.Path().c_str(), &info), 0);
    // The file holds the header, the pixel space and one '*' byte after it, which
    // Pixels()[kFramePixelSpace] reads.
    EXPECT_EQ(info.st_size, 10486785);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(buffer.Path().rfind("/tmp/ks-mm-", 0), 0u);
    EXPECT_EQ(buffer.Pixels()[kFramePixelSpace], '*');
    EXPECT_TRUE(buffer.Header().HasMagic());
    // Value 1 means the frame lock is free. Attach by key must find the same set that Create made.
    EXPECT_EQ(frame_semaphore::Value(buffer.SemaphoreId()), 1);
    EXPECT_EQ(frame_semaphore::Attach(buffer.SemaphoreKey()), buffer.SemaphoreId());
    struct semid_ds semaphore = {};
    // semctl's fourth argument is a union semun, which the caller declares itself; this one
    // mirrors it with the two members needed.
    union {
        int val;
        struct semid_ds* buf;
    } arg;
    arg.buf = &semaphore;
    ASSERT_EQ(semctl(buffer.SemaphoreId(), 0, IPC_STAT, arg), 0);
    EXPECT_EQ(semaphore.sem_perm.mode & 0777, 0600u);
}

TEST(SharedFrameBufferCreate, TwoInTheSameSecondDiffer)
{
    SharedFrameBuffer first, second;
    // Reseeding rand with the same value before each Create makes any rand-based draw repeat.
    // Differing paths and keys therefore show that the names do not come from rand alone.
    std::srand(42);
    ASSERT_FALSE(Create(first));
    std::srand(42);
    ASSERT_FALSE(Create(second));
    EXPECT_NE(first.Path(), second.Path());
    EXPECT_NE(first.SemaphoreKey(), second.SemaphoreKey());
}

// The creator removes the file and the semaphore once, whoever holds the
// buffer last; one that attached removes nothing.
TEST(SharedFrameBufferCreate, TheFileAndSemaphoreGoWithTheirLastOwnerOnly)
{
    std::string path;
    key_t key;
    {
        SharedFrameBuffer made;
        ASSERT_FALSE(Create(made));
        path = made.Path();
        key = made.SemaphoreKey();
        {
            SharedFrameBuffer attached;
            // The attached end is destroyed here; the file and semaphore must outlive it.
            ASSERT_FALSE(attached.Attach(key, path, kFrameFileSize, NativeFrameHeaderLayout()));
        }
        SharedFrameBuffer moved(std::move(made));
        // The move leaves made unmapped, so its destructor at the end of the scope removes
        // nothing; only moved does.
        EXPECT_FALSE(made.IsMapped());
        struct stat info;
        EXPECT_EQ(stat(path.c_str(), &info), 0) << "neither the attached end nor the move removed it";
        EXPECT_NE(frame_semaphore::Attach(key), -1);
    }
    struct stat info;
    // Once moved, the last owner, is destroyed, both the file and the semaphore key are gone.
    EXPECT_EQ(stat(path.c_str(), &info), -1);
    EXPECT_EQ(frame_semaphore::Attach(key), -1);
}

// The file's first bytes, at most 16, and "+" when more follow.
std::string Start(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    // One byte past 16 is read only to tell whether more follow.
    char bytes[17];
    file.read(bytes, sizeof bytes);
    const size_t read = static_cast<size_t>(file.gcount());
    return read > 16 ? std::string(bytes, 16) + "+" : std::string(bytes, read);
}

// Draws the numbers given, in order, then the system's; counts the draws.
class ScriptedDraw {
public:
    explicit ScriptedDraw(std::vector<uint32_t> numbers) : numbers(std::move(numbers)) {}
    SharedFrameBuffer::NameDraw Draw()
    {
        // The lambda captures this, so the ScriptedDraw must outlive any buffer that draws from
        // it. After the scripted numbers run out it falls back to the system draw.
        return [this] { return next < numbers.size() ? numbers[next++] : system(); };
    }
    // Counts scripted numbers only, so it never exceeds their count.
    size_t Drawn() const { return next; }

private:
    std::vector<uint32_t> numbers;
    size_t next = 0;
    SharedFrameBuffer::NameDraw system = SharedFrameBuffer::SystemNameDraw();
};

// A number no other run of this test draws at the same time.
uint32_t RunNumber(uint32_t salt)
{
    // The pid fills the upper bits and the salt the low byte, masked to 31 bits so the value stays
    // positive as a key_t. For example, pid 1234 with salt 2 gives 315906.
    return (static_cast<uint32_t>(getpid()) << 8 | salt) & 0x7fffffff;
}

std::string FrameFileName(time_t second, uint32_t drawn)
{
    // Second 100 and number 7 give "/tmp/ks-mm-100-7.img", the name the test expects Create to
    // try.
    return "/tmp/ks-mm-" + std::to_string(second) + "-" + std::to_string(drawn) + ".img";
}

// Someone who knows the next drawn number plants a file or a link at the name
// it makes (for this second and the next, in case the clock turns): the frame
// file is made under the next number, and what was planted stays untouched.
TEST(SharedFrameBufferCreate, NeverOpensAFilePlantedAtItsName)
{
    char victim[] = "/tmp/kestu-victim-XXXXXX";
    const int victimFd = mkstemp(victim);
    ASSERT_NE(victimFd, -1);
    // The victim holds "keep" so that a write through a planted link would show.
    ASSERT_EQ(write(victimFd, "keep", 4), 4);
    close(victimFd);

    const struct {
        const char* name;
        bool link;
    } cases[] = {{"a link to another file", true}, {"a file of someone else's", false}};
    for (const auto& c : cases) {
        // Create draws the semaphore key first and then file numbers. Scripting the planted number
        // second makes the first file name tried the planted one.
        const uint32_t key = RunNumber(1), planted = RunNumber(2), next = RunNumber(3);
        std::vector<std::string> plants;
        const time_t now = time(nullptr);
        for (time_t second : {now, now + 1}) {
            plants.push_back(FrameFileName(second, planted));
            if (c.link) {
                ASSERT_EQ(symlink(victim, plants.back().c_str()), 0) << plants.back();
            } else {
                const int fd = open(plants.back().c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
                ASSERT_NE(fd, -1) << plants.back();
                ASSERT_EQ(write(fd, "keep", 4), 4);
                close(fd);
            }
        }
        // draw is declared before buffer, so it is destroyed after it.
        ScriptedDraw draw({key, planted, next});
        SharedFrameBuffer buffer;
        buffer.DrawNamesFrom(draw.Draw());
        const FrameBufferFailure failure = Create(buffer);
        const std::string made = buffer.Path();
        EXPECT_FALSE(failure) << c.name << ": step " << static_cast<int>(failure.step) << ", "
                              << std::strerror(failure.error);
        // Three draws: the key, the planted number, then next.
        EXPECT_EQ(draw.Drawn(), 3u) << c.name << ": the planted name was passed over";
        EXPECT_NE(made.find("-" + std::to_string(next) + ".img"), std::string::npos) << c.name << ": " << made;
        struct stat info = {};
        // lstat does not follow links, so a link at the made name would fail the regular-file
        // check.
        EXPECT_EQ(lstat(made.c_str(), &info), 0) << c.name;
        EXPECT_TRUE(S_ISREG(info.st_mode)) << c.name;
        for (const std::string& plant : plants) {
            EXPECT_EQ(Start(plant), "keep") << c.name << ": " << plant;
            unlink(plant.c_str());
        }
        EXPECT_EQ(Start(victim), "keep") << c.name;
    }
    unlink(victim);
}

// A set planted, open to all, at the key drawn first is never taken over: the
// frame lock gets a set of its own under the next key. The planted set goes
// whatever the test's outcome.
class PlantedSemaphore : public ::testing::Test {
protected:
    void SetUp() override
    {
        // IPC_EXCL makes SetUp fail rather than reuse a set that already exists at the key.
        planted = semget(guessed, 1, IPC_CREAT | IPC_EXCL | 0666);
        ASSERT_NE(planted, -1) << std::strerror(errno);
    }
    void TearDown() override
    {
        if (planted != -1)
            frame_semaphore::Remove(planted);
    }
    const key_t guessed = static_cast<key_t>(RunNumber(4));
    const key_t next = static_cast<key_t>(RunNumber(5));
    int planted = -1;
};

TEST_F(PlantedSemaphore, IsNeverTakenOver)
{
    ScriptedDraw draw({static_cast<uint32_t>(guessed), static_cast<uint32_t>(next)});
    SharedFrameBuffer buffer;
    buffer.DrawNamesFrom(draw.Draw());
    ASSERT_FALSE(Create(buffer));
    EXPECT_NE(buffer.SemaphoreId(), planted);
    EXPECT_EQ(buffer.SemaphoreKey(), next);
    EXPECT_EQ(frame_semaphore::Attach(buffer.SemaphoreKey()), buffer.SemaphoreId());
    // A set fresh from semget holds 0 on Linux; Create must not have raised it.
    EXPECT_EQ(frame_semaphore::Value(planted), 0) << "the planted set was not made free";
}

TEST(SharedFrameBufferAttach, RefusesWhatItCannotUseAndSaysWhichStep)
{
    SharedFrameBuffer made;
    ASSERT_FALSE(Create(made));
    char shortFile[] = "/tmp/kestu-short-XXXXXX";
    const int fd = mkstemp(shortFile);
    ASSERT_NE(fd, -1);
    // The short file has room for the header and 10 bytes, far below kFrameFileSize.
    ASSERT_EQ(ftruncate(fd, kFrameHeaderSize + 10), 0);
    close(fd);
    const struct {
        const char* name;
        key_t key;
        std::string path;
        size_t size;
        FrameBufferStep step;
    } cases[] = {
        {"no such semaphore", made.SemaphoreKey() + 1, made.Path(), kFrameFileSize, FrameBufferStep::FindSemaphore},
        {"no such file", made.SemaphoreKey(), "/tmp/kestu-no-such-frame-file", kFrameFileSize, FrameBufferStep::OpenFile},
        {"a file shorter than given", made.SemaphoreKey(), shortFile, kFrameFileSize, FrameBufferStep::FileTooShort},
        {"a size below the header", made.SemaphoreKey(), made.Path(), 100, FrameBufferStep::FileTooShort},
    };
    // Each failure names the step that refused, and leaves the buffer unmapped.
    for (const auto& c : cases) {
        SharedFrameBuffer attached;
        EXPECT_EQ(attached.Attach(c.key, c.path, c.size, NativeFrameHeaderLayout()).step, c.step) << c.name;
        EXPECT_FALSE(attached.IsMapped()) << c.name;
    }
    unlink(shortFile);
}

// Writes and clears stay inside the mapping, however little was mapped.
TEST(SharedFrameBufferPixels, WritesAndClearsStayInsideTheMapping)
{
    SharedFrameBuffer made;
    ASSERT_FALSE(Create(made));
    // Only 64 pixels, 256 bytes, are mapped past the header.
    const size_t mapped = kFrameHeaderSize + 64 * 4;
    SharedFrameBuffer small;
    ASSERT_FALSE(small.Attach(made.SemaphoreKey(), made.Path(), mapped, NativeFrameHeaderLayout()));
    // The creator's full mapping marks the first 128 pixels, so bytes the small mapping writes,
    // and those past its end, can be told apart.
    std::memset(made.Pixels(), 0xee, 128 * 4);

    const std::vector<uint8_t> pixels(16 * 16 * 4, 0x11);
    EXPECT_FALSE(small.WritePixels(pixels.data(), 16, 16, 16 * 4)) << "256 pixels do not fit 64";
    EXPECT_FALSE(small.WritePixels(pixels.data(), 8, 8, 4)) << "a pitch below the row";
    EXPECT_EQ(made.Pixels()[0], 0xee) << "nothing written";
    // 8 × 8 pixels fill the 256 mapped bytes exactly, per the checks below; 16 × 4 is the pitch of
    // the source rows.
    EXPECT_TRUE(small.WritePixels(pixels.data(), 8, 8, 16 * 4));
    EXPECT_EQ(made.Pixels()[8 * 8 * 4 - 1], 0x11);
    EXPECT_EQ(made.Pixels()[8 * 8 * 4], 0xee);

    // A clear of 2^40 bytes is cut to the mapping: byte 255 becomes 0 and byte 256 keeps 0xee.
    small.ClearPixels(uint64_t{1} << 40);
    EXPECT_EQ(made.Pixels()[64 * 4 - 1], 0);
    EXPECT_EQ(made.Pixels()[64 * 4], 0xee) << "the clear ended with the mapping";
}

TEST(FrameHeader, BothLayoutsPutFieldsAtTheirOffsets)
{
    // Aligned to 8 so the 64-bit window id can be read in place.
    alignas(8) unsigned char bytes[kFrameHeaderSize];
    const int32_t crop[4] = {1, 2, 3, 4};
    auto field = [&](size_t offset) { return *reinterpret_cast<int32_t*>(bytes + offset); };

    // Filling with 0xee shows which bytes the view writes.
    std::memset(bytes, 0xee, sizeof bytes);
    FrameHeaderView h32(bytes, FrameHeaderLayout::Bits32);
    h32.Fill(1234, 640, 480, 2560, crop);
    h32.SetWindowId(0x1234567);
    EXPECT_EQ(std::memcmp(bytes, "KSFLASH1", 8), 0);
    EXPECT_EQ(field(8), 1234);
    EXPECT_EQ(field(12), 640);
    EXPECT_EQ(field(16), 480);
    EXPECT_EQ(field(20), 32);
    EXPECT_EQ(field(24), 640);
    EXPECT_EQ(field(28), 2560);
    EXPECT_EQ(field(32), 1);
    EXPECT_EQ(field(44), 4);
    EXPECT_EQ(field(48), 0x1234567);

    std::memset(bytes, 0xee, sizeof bytes);
    FrameHeaderView h64(bytes, FrameHeaderLayout::Bits64);
    h64.Fill(1234, 640, 480, 2560, crop);
    // In the Bits64 layout a new-frame flag sits at offset 12 and the later fields move 4 bytes
    // on, with the window id as 8 bytes at 56.
    EXPECT_EQ(field(12), 0) << "newFrameFlag starts clear";
    EXPECT_EQ(field(16), 640);
    EXPECT_EQ(field(20), 480);
    EXPECT_EQ(field(24), 32);
    EXPECT_EQ(field(28), 640);
    EXPECT_EQ(field(32), 2560);
    EXPECT_EQ(field(36), 1);
    EXPECT_EQ(field(48), 4);
    EXPECT_EQ(field(52), 0);
    h64.SetWindowId(0x100000002ull);
    EXPECT_EQ(*reinterpret_cast<uint64_t*>(bytes + 56), 0x100000002ull);
    h64.RaiseNewFrameFlag();
    // Taking the flag clears it, so a second take reports no new frame.
    EXPECT_TRUE(h64.TakeNewFrameFlag());
    EXPECT_FALSE(h64.TakeNewFrameFlag());
}

TEST(FrameFits, BoundsBothMappingAndPixelSpace)
{
    struct Case {
        int64_t width, height;
        size_t mapped;
        bool fits;
    } cases[] = {
        {1280, 720, kFrameFileSize, true},
        {2560, 1024, kFrameFileSize, true},   // exactly 10 MiB
        {2560, 1025, kFrameFileSize, false},
        {640, 360, kFrameHeaderSize + 640 * 360 * 4, true},
        {640, 361, kFrameHeaderSize + 640 * 360 * 4, false},
        {0, 720, kFrameFileSize, false},
        {-1, 720, kFrameFileSize, false},
        {1 << 30, 1 << 30, kFrameFileSize, false},
        {100, 100, 100, false},
    };
    // Frames of zero or negative size are refused, and 2^30 × 2^30 must not wrap into a fit. A
    // mapping of 100 bytes holds no header.
    for (const Case& c : cases)
        EXPECT_EQ(FrameFits(c.width, c.height, c.mapped), c.fits) << c.width << "x" << c.height;
}

// Each test gets a freshly created buffer and the id of its semaphore.
class SemaphoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(Create(buffer));
        semId = buffer.SemaphoreId();
    }
    SharedFrameBuffer buffer;
    int semId = -1;
};

TEST_F(SemaphoreTest, LockHeldElsewhereTimesOut)
{
    ASSERT_TRUE(buffer.Lock(1000));
    EXPECT_FALSE(frame_semaphore::Lock(semId, 200));
    // A lock that timed out leaves errno at EAGAIN.
    EXPECT_EQ(errno, EAGAIN);
    EXPECT_TRUE(buffer.Unlock());
    EXPECT_EQ(frame_semaphore::Value(semId), 1);
}

// An unlock without the lock (after one that timed out, or a second one)
// never adds to the semaphore: host and player would both get in.
TEST_F(SemaphoreTest, AnUnlockWithoutTheLockAddsNothing)
{
    // Unlocking without the lock returns true but leaves the value at 1.
    EXPECT_TRUE(buffer.Unlock());
    EXPECT_EQ(frame_semaphore::Value(semId), 1);
    ASSERT_TRUE(frame_semaphore::Lock(semId, 1000));
    // While the lock is held through the id, the buffer's Lock cannot succeed.
    EXPECT_FALSE(buffer.Lock(100));
    EXPECT_TRUE(buffer.Unlock());
    EXPECT_EQ(frame_semaphore::Value(semId), 0) << "the other holder keeps the lock";
    ASSERT_TRUE(frame_semaphore::Unlock(semId));
    ASSERT_TRUE(buffer.Lock(1000));
    EXPECT_TRUE(buffer.HoldsLock());
    EXPECT_TRUE(buffer.Unlock());
    // A second unlock after the first is again a no-op.
    EXPECT_TRUE(buffer.Unlock());
    EXPECT_EQ(frame_semaphore::Value(semId), 1);
}

TEST_F(SemaphoreTest, KernelReleasesTheLockOfADeadHolder)
{
    const pid_t child = fork();
    // The child locks and exits without unlocking; _exit skips the test framework's teardown in
    // the child.
    if (child == 0) {
        frame_semaphore::Lock(semId, 1000);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // The value is back at 1 only if the kernel undoes the child's operation at exit, which SysV
    // semaphores do for operations made with SEM_UNDO.
    EXPECT_EQ(frame_semaphore::Value(semId), 1);
    EXPECT_TRUE(buffer.Lock(1000));
    buffer.Unlock();
}

} // namespace
