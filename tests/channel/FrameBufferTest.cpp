#include "FrameBuffer.h"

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

namespace {

TEST(FrameFile, IsOwnerOnlyAndExactlySizedWithStarLast)
{
    std::string path;
    const int fd = frame_file::Create(&path);
    ASSERT_NE(fd, -1);
    struct stat info = {};
    ASSERT_EQ(fstat(fd, &info), 0);
    EXPECT_EQ(info.st_size, 10486785);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(path.rfind("/tmp/ks-mm-", 0), 0u);
    char last = 0;
    EXPECT_EQ(pread(fd, &last, 1, kFrameFileSize - 1), 1);
    EXPECT_EQ(last, '*');
    close(fd);
    unlink(path.c_str());
}

TEST(FrameFile, TwoFilesInTheSameSecondDiffer)
{
    std::string first, second;
    std::srand(42);
    const int a = frame_file::Create(&first);
    std::srand(42);
    const int b = frame_file::Create(&second);
    ASSERT_NE(a, -1);
    ASSERT_NE(b, -1);
    EXPECT_NE(first, second);
    close(a);
    close(b);
    unlink(first.c_str());
    unlink(second.c_str());
}

std::string ReadAll(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Someone who guesses the next frame file's name plants a link there: the
// file is made under another name and the link's target stays untouched.
// The name carries the second, so a guess made as the clock turns misses
// and the plant is tried again.
TEST(FrameFile, NeverOpensAPlantedLink)
{
    char victim[] = "/tmp/kestu-victim-XXXXXX";
    const int victimFd = mkstemp(victim);
    ASSERT_NE(victimFd, -1);
    ASSERT_EQ(write(victimFd, "keep", 4), 4);
    close(victimFd);

    bool drawnFirst = false;
    for (int attempt = 0; attempt < 5 && !drawnFirst; ++attempt) {
        std::srand(7);
        char planted[64];
        std::snprintf(planted, sizeof planted, "/tmp/ks-mm-%lu-%lu.img", (unsigned long)time(nullptr),
                      (unsigned long)std::rand());
        ASSERT_EQ(symlink(victim, planted), 0) << planted;
        std::srand(7);
        std::string path;
        const int fd = frame_file::Create(&path);
        ASSERT_NE(fd, -1) << path;
        const std::string plantedName(planted);
        drawnFirst = path.substr(0, path.rfind('-')) == plantedName.substr(0, plantedName.rfind('-'));
        EXPECT_NE(path, plantedName);
        struct stat info = {};
        EXPECT_EQ(lstat(path.c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        close(fd);
        unlink(path.c_str());
        unlink(planted);
    }
    EXPECT_TRUE(drawnFirst) << "the clock turned under every attempt";
    EXPECT_EQ(ReadAll(victim), "keep");
    unlink(victim);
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
        const char* step = nullptr;
        semId = frame_semaphore::Create(&key, &step);
        ASSERT_NE(semId, -1) << step;
    }
    void TearDown() override { frame_semaphore::Remove(semId); }
    key_t key = 0;
    int semId = -1;
};

TEST_F(SemaphoreTest, StartsFreeAndIsFoundByKey)
{
    EXPECT_EQ(frame_semaphore::Value(semId), 1);
    EXPECT_EQ(frame_semaphore::Attach(key), semId);
    struct semid_ds info = {};
    union {
        int val;
        struct semid_ds* buf;
    } arg;
    arg.buf = &info;
    ASSERT_EQ(semctl(semId, 0, IPC_STAT, arg), 0);
    EXPECT_EQ(info.sem_perm.mode & 0777, 0600u);
}

// A set someone planted, open to all, at the key drawn next is never taken
// over: the frame lock gets a set of its own under another key.
TEST(FrameSemaphore, NeverTakesAPlantedSet)
{
    std::srand(11);
    const key_t guessed = static_cast<key_t>(std::rand());
    const int planted = semget(guessed, 1, IPC_CREAT | IPC_EXCL | 0666);
    ASSERT_NE(planted, -1) << std::strerror(errno);
    std::srand(11);
    key_t key = 0;
    const char* step = nullptr;
    const int semId = frame_semaphore::Create(&key, &step);
    EXPECT_NE(semId, -1) << step;
    EXPECT_NE(semId, planted);
    EXPECT_NE(key, guessed);
    EXPECT_EQ(frame_semaphore::Attach(key), semId);
    frame_semaphore::Remove(semId);
    frame_semaphore::Remove(planted);
}

TEST_F(SemaphoreTest, LockHeldElsewhereTimesOut)
{
    ASSERT_TRUE(frame_semaphore::Lock(semId, 1000));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(frame_semaphore::Lock(semId, 200));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(190));
    EXPECT_TRUE(frame_semaphore::Unlock(semId));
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
    EXPECT_TRUE(frame_semaphore::Lock(semId, 1000));
    frame_semaphore::Unlock(semId);
}

TEST(FrameSemaphoreRemoval, FreesTheKey)
{
    key_t key;
    const char* step = nullptr;
    const int semId = frame_semaphore::Create(&key, &step);
    ASSERT_NE(semId, -1);
    frame_semaphore::Remove(semId);
    EXPECT_EQ(frame_semaphore::Attach(key), -1);
}

} // namespace
