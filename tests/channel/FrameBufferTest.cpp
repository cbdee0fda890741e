#include "SharedFrameBuffer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sys/sem.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

const int32_t kNoCrop[4] = {0, 0, 0, 0};

// A buffer made as the client makes it: 640 × 480, pitch 2560.
FrameBufferFailure Create(SharedFrameBuffer& buffer)
{
    return buffer.Create(NativeFrameHeaderLayout(), 640, 480, 2560, kNoCrop);
}

TEST(SharedFrameBufferCreate, MakesAnOwnerOnlyExactlySizedFileWithStarLastAndAFreeSemaphore)
{
    SharedFrameBuffer buffer;
    ASSERT_FALSE(Create(buffer));
    struct stat info = {};
    ASSERT_EQ(stat(buffer.Path().c_str(), &info), 0);
    EXPECT_EQ(info.st_size, 10486785);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(buffer.Path().rfind("/tmp/ks-mm-", 0), 0u);
    EXPECT_EQ(buffer.Pixels()[kFramePixelSpace], '*');
    EXPECT_TRUE(buffer.Header().HasMagic());
    EXPECT_EQ(frame_semaphore::Value(buffer.SemaphoreId()), 1);
    EXPECT_EQ(frame_semaphore::Attach(buffer.SemaphoreKey()), buffer.SemaphoreId());
    struct semid_ds semaphore = {};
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
            ASSERT_FALSE(attached.Attach(key, path, kFrameFileSize, NativeFrameHeaderLayout()));
        }
        SharedFrameBuffer moved(std::move(made));
        EXPECT_FALSE(made.IsMapped());
        struct stat info;
        EXPECT_EQ(stat(path.c_str(), &info), 0) << "neither the attached end nor the move removed it";
        EXPECT_NE(frame_semaphore::Attach(key), -1);
    }
    struct stat info;
    EXPECT_EQ(stat(path.c_str(), &info), -1);
    EXPECT_EQ(frame_semaphore::Attach(key), -1);
}

std::string ReadAll(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Someone who guesses the next frame file's name plants a link there: the
// file is made under another name and the link's target stays untouched.
// The name carries the second, so a guess made as the clock turns misses
// and the plant is tried again. The semaphore's key is drawn first.
TEST(SharedFrameBufferCreate, NeverOpensAPlantedLink)
{
    char victim[] = "/tmp/kestu-victim-XXXXXX";
    const int victimFd = mkstemp(victim);
    ASSERT_NE(victimFd, -1);
    ASSERT_EQ(write(victimFd, "keep", 4), 4);
    close(victimFd);

    bool drawnFirst = false;
    for (int attempt = 0; attempt < 5 && !drawnFirst; ++attempt) {
        std::srand(7);
        std::rand();
        char planted[64];
        std::snprintf(planted, sizeof planted, "/tmp/ks-mm-%lu-%lu.img", (unsigned long)time(nullptr),
                      (unsigned long)std::rand());
        ASSERT_EQ(symlink(victim, planted), 0) << planted;
        std::srand(7);
        SharedFrameBuffer buffer;
        const FrameBufferFailure failure = Create(buffer);
        unlink(planted);
        ASSERT_FALSE(failure) << buffer.Path();
        const std::string plantedName(planted);
        drawnFirst = buffer.Path().substr(0, buffer.Path().rfind('-')) == plantedName.substr(0, plantedName.rfind('-'));
        EXPECT_NE(buffer.Path(), plantedName);
        struct stat info = {};
        EXPECT_EQ(lstat(buffer.Path().c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
    }
    EXPECT_TRUE(drawnFirst) << "the clock turned under every attempt";
    EXPECT_EQ(ReadAll(victim), "keep");
    unlink(victim);
}

// A set planted, open to all, at the key drawn next is never taken over: the
// frame lock gets a set of its own under another key. The key is this run's
// own, and the planted set goes whatever the test's outcome.
class PlantedSemaphore : public ::testing::Test {
protected:
    void SetUp() override
    {
        seed = static_cast<unsigned>(getpid()) ^ static_cast<unsigned>(time(nullptr));
        std::srand(seed);
        guessed = static_cast<key_t>(std::rand());
        planted = semget(guessed, 1, IPC_CREAT | IPC_EXCL | 0666);
        ASSERT_NE(planted, -1) << std::strerror(errno);
    }
    void TearDown() override
    {
        if (planted != -1)
            frame_semaphore::Remove(planted);
    }
    unsigned seed = 0;
    key_t guessed = 0;
    int planted = -1;
};

TEST_F(PlantedSemaphore, IsNeverTakenOver)
{
    std::srand(seed);
    SharedFrameBuffer buffer;
    ASSERT_FALSE(Create(buffer));
    EXPECT_NE(buffer.SemaphoreId(), planted);
    EXPECT_NE(buffer.SemaphoreKey(), guessed);
    EXPECT_EQ(frame_semaphore::Attach(buffer.SemaphoreKey()), buffer.SemaphoreId());
}

TEST(SharedFrameBufferAttach, RefusesWhatItCannotUseAndSaysWhichStep)
{
    SharedFrameBuffer made;
    ASSERT_FALSE(Create(made));
    char shortFile[] = "/tmp/kestu-short-XXXXXX";
    const int fd = mkstemp(shortFile);
    ASSERT_NE(fd, -1);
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
    const size_t mapped = kFrameHeaderSize + 64 * 4;
    SharedFrameBuffer small;
    ASSERT_FALSE(small.Attach(made.SemaphoreKey(), made.Path(), mapped, NativeFrameHeaderLayout()));
    std::memset(made.Pixels(), 0xee, 128 * 4);

    const std::vector<uint8_t> pixels(16 * 16 * 4, 0x11);
    EXPECT_FALSE(small.WritePixels(pixels.data(), 16, 16, 16 * 4)) << "256 pixels do not fit 64";
    EXPECT_FALSE(small.WritePixels(pixels.data(), 8, 8, 4)) << "a pitch below the row";
    EXPECT_EQ(made.Pixels()[0], 0xee) << "nothing written";
    EXPECT_TRUE(small.WritePixels(pixels.data(), 8, 8, 16 * 4));
    EXPECT_EQ(made.Pixels()[8 * 8 * 4 - 1], 0x11);
    EXPECT_EQ(made.Pixels()[8 * 8 * 4], 0xee);

    small.ClearPixels(uint64_t{1} << 40);
    EXPECT_EQ(made.Pixels()[64 * 4 - 1], 0);
    EXPECT_EQ(made.Pixels()[64 * 4], 0xee) << "the clear ended with the mapping";
}

TEST(FrameHeader, BothLayoutsPutFieldsAtTheirOffsets)
{
    alignas(8) unsigned char bytes[kFrameHeaderSize];
    const int32_t crop[4] = {1, 2, 3, 4};
    auto field = [&](size_t offset) { return *reinterpret_cast<int32_t*>(bytes + offset); };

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
    for (const Case& c : cases)
        EXPECT_EQ(FrameFits(c.width, c.height, c.mapped), c.fits) << c.width << "x" << c.height;
}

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
    EXPECT_EQ(errno, EAGAIN);
    EXPECT_TRUE(buffer.Unlock());
    EXPECT_EQ(frame_semaphore::Value(semId), 1);
}

// An unlock without the lock (after one that timed out, or a second one)
// never adds to the semaphore: host and player would both get in.
TEST_F(SemaphoreTest, AnUnlockWithoutTheLockAddsNothing)
{
    EXPECT_TRUE(buffer.Unlock());
    EXPECT_EQ(frame_semaphore::Value(semId), 1);
    ASSERT_TRUE(frame_semaphore::Lock(semId, 1000));
    EXPECT_FALSE(buffer.Lock(100));
    EXPECT_TRUE(buffer.Unlock());
    EXPECT_EQ(frame_semaphore::Value(semId), 0) << "the other holder keeps the lock";
    ASSERT_TRUE(frame_semaphore::Unlock(semId));
    ASSERT_TRUE(buffer.Lock(1000));
    EXPECT_TRUE(buffer.HoldsLock());
    EXPECT_TRUE(buffer.Unlock());
    EXPECT_TRUE(buffer.Unlock());
    EXPECT_EQ(frame_semaphore::Value(semId), 1);
}

TEST_F(SemaphoreTest, KernelReleasesTheLockOfADeadHolder)
{
    const pid_t child = fork();
    if (child == 0) {
        frame_semaphore::Lock(semId, 1000);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(frame_semaphore::Value(semId), 1);
    EXPECT_TRUE(buffer.Lock(1000));
    buffer.Unlock();
}

} // namespace
