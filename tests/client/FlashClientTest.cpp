// SPDX-License-Identifier: LGPL-2.1-or-later
// FlashClient through real processes: the client starts the stand-in player
// (StandinPlayer.cpp) with real pipes, a real frame-signal queue, a real
// semaphore and a real shared frame-buffer file.

#include "FlashClient.h"
#include "flashclient.h"

#include "FrameBuffer.h"
#include "HostListeners.h"
#include "PrivateParams.h"
#include "StandinHarness.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <mqueue.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/sem.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

using standin::Folder;
using standin::Text;
using namespace std::chrono_literals;

namespace {

// Header offsets of this build's layout.
struct Offsets {
    // Byte offsets into the frame file's header of the fields these tests read.
    size_t width, height, depth, requestedWidth, destPitch, cropLeft, windowId;
};
// The 64-bit layout puts width at 16 instead of 12 and its window id is 8 bytes wide. For example,
// its crop ints sit at 36, 40, 44 and 48, then comes a zero int at 52 and the window id at 56. In
// the 32-bit layout the crop ints end at 47 and the 4-byte window id is at 48.
constexpr Offsets kOffsets = standin::k64 ? Offsets{16, 20, 24, 28, 32, 36, 56} : Offsets{12, 16, 20, 24, 28, 32, 48};

// A second, independent mapping of the frame-buffer file, as the player has.
class MappedFrame {
public:
    // Maps the whole kFrameFileSize bytes shared and read-write, so reads see the client's header
    // and pixel writes as they happen.
    explicit MappedFrame(const std::string& path)
    {
        // On a failed open or mmap, base stays null and Ok() is false. Int, WindowId and Bytes
        // read through base unchecked, so they assume Ok().
        const int fd = open(path.c_str(), O_RDWR);
        if (fd == -1)
            return;
        void* mapped = mmap(nullptr, kFrameFileSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        // The descriptor can be closed at once because a shared mapping stays valid after its
        // descriptor is closed.
        close(fd);
        if (mapped != MAP_FAILED)
            base = static_cast<unsigned char*>(mapped);
    }
    ~MappedFrame()
    {
        if (base)
            munmap(base, kFrameFileSize);
    }
    bool Ok() const { return base != nullptr; }
    int32_t Int(size_t offset) const
    {
        int32_t value;
        // memcpy reads the field from an arbitrary byte offset without an alignment or aliasing
        // assumption.
        std::memcpy(&value, base + offset, sizeof value);
        return value;
    }
    uint64_t WindowId() const
    {
        // The 32-bit layout has a 4-byte window id. The cast through uint32_t zero-extends it, so
        // an id with the top bit set does not turn into a huge 64-bit value.
        if (!standin::k64)
            return static_cast<uint32_t>(Int(kOffsets.windowId));
        uint64_t value;
        std::memcpy(&value, base + kOffsets.windowId, sizeof value);
        return value;
    }
    const unsigned char* Bytes() const { return base; }

private:
    // Null means nothing is mapped; the destructor unmaps only a real mapping.
    unsigned char* base = nullptr;
};

// Records every call, and the frame header's size and pitch as the
// configuration change arrives.
class Listener : public RecordingListener {
public:
    // How the player ended, as the client says when it tells the end.
    void OnPlaybackEnded() override
    {
        // client is set by the fixture or the test. While it is null, the listener only records
        // the call.
        if (client) {
            int detail = 0;
            // Asking the client inside the callback shows the end kind and detail are already
            // known when the listener is told the playback ended.
            const FlashPlayerEnd kind = FlashGetPlayerEnd(client, &detail);
            endAtEnded = Text(static_cast<int>(kind), detail);
        }
        RecordingListener::OnPlaybackEnded();
    }
    void OnConfigChange(int width, int height) override
    {
        if (client) {
            // Reading the header through a second mapping during the callback shows the client
            // wrote the new size before calling OnConfigChange.
            MappedFrame frame(client->GetFrameFilePath());
            headerAtConfig = Text(frame.Int(kOffsets.width), frame.Int(kOffsets.height), frame.Int(kOffsets.destPitch));
        }
        RecordingListener::OnConfigChange(width, height);
    }

    FlashClient* client = nullptr;
    std::string headerAtConfig;
    std::string endAtEnded;
};

// Turns a braced list into a vector, so EXPECT_EQ can compare it with the recorded lines and
// records.
std::vector<std::string> Calls(std::initializer_list<std::string> calls)
{
    return calls;
}

class FlashClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Removed so an inherited value cannot switch clients into compositing mode. In that mode
        // the player runs without the preload the other tests expect.
        unsetenv("KESTU_USE_XCOMPOSITE");
        // Lets the Listener's callbacks query this fixture's client.
        listener.client = &client;
    }

    // Opens the client in the folder with the given script and pairs.
    int OpenWith(const std::string& script, std::vector<std::pair<std::string, std::string>> pairs = {},
                 bool withListener = true)
    {
        folder.Script(script);
        client.SetWorkingPath(folder.Path().c_str());
        // Without a listener nothing reads the event pipe, so events wait there (see the test of
        // unread events).
        if (withListener)
            client.SetListener(&listener);
        // The pointers refer into pairs, which lives until Open returns.
        std::vector<const char*> names, values;
        for (const auto& pair : pairs) {
            names.push_back(pair.first.c_str());
            values.push_back(pair.second.c_str());
        }
        // Open returns 1 on success and 0 on failure, as the tests below rely on.
        return client.Open(static_cast<int>(pairs.size()), names.data(), values.data());
    }

    Folder folder;
    Listener listener;
    FlashClient client;
};

// Launch.

TEST_F(FlashClientTest, OpenWithNoPairsStartsThePlayerWithTheFourChannelArguments)
{
    // Besides the program path, argv is exactly the four channel arguments. ms=10486785 is the
    // frame file size checked in the frame-buffer test.
    ASSERT_EQ(OpenWith(""), 1);
    const std::vector<std::string> argv = folder.Argv();
    const std::vector<std::string> expected = {
        std::string("./") + standin::kProgramName,
        "sem=" + std::to_string(static_cast<unsigned long>(client.GetSemaphoreKey())),
        "mm=" + client.GetFrameFilePath(),
        "ms=10486785",
        "ipc_name=" + client.GetQueueName(),
    };
    EXPECT_EQ(argv, expected);
    // rfind(prefix, 0) == 0 is a starts-with test.
    EXPECT_EQ(client.GetQueueName().rfind("ks-", 0), 0u);
    EXPECT_EQ(client.GetFrameFilePath().rfind("/tmp/ks-mm-", 0), 0u);
    EXPECT_TRUE(folder.WaitForRecord("attach"));
    EXPECT_EQ(folder.Record("attach"), "sem=ok mm=ok queue=ok");
}

TEST_F(FlashClientTest, PairsFollowInTheCallersOrderAndSecretsGoInTheEnvironment)
{
    // A stale value in the host's environment must be replaced, not passed on.
    setenv("KESTU_PRIVATE_PARAMS", "stale-from-the-host", 1);
    ASSERT_EQ(OpenWith("", {{"src", "http://example.com/a b?c=d"},
                            {"WIDTH", "1280"},
                            {"ks-cookie", "session=s3cr3t; x=y"},
                            {"height", "720"},
                            {"ks-jsactions", "file:///x.js"}}),
              1);
    unsetenv("KESTU_PRIVATE_PARAMS");
    const std::vector<std::string> argv = folder.Argv();
    // 5 fixed arguments plus 4 public pairs make 9; the ks-cookie pair is left out of argv.
    ASSERT_EQ(argv.size(), 9u);
    // Pairs keep the caller's order and case. A value with a space stays one argument, since exec
    // passes arguments without a shell.
    EXPECT_EQ(std::vector<std::string>(argv.begin() + 5, argv.end()),
              Calls({"src=http://example.com/a b?c=d", "WIDTH=1280", "height=720", "ks-jsactions=file:///x.js"}));
    // The secret value appears in no argument.
    for (const std::string& argument : argv)
        EXPECT_EQ(argument.find("s3cr3t"), std::string::npos) << argument;
    const auto env = folder.Env();
    ASSERT_EQ(env.count("KESTU_PRIVATE_PARAMS"), 1u);
    // The variable holds the secret pairs encoded, and DecodePrivateParams gives back exactly the
    // one pair.
    const ParamPairs secrets = DecodePrivateParams(env.at("KESTU_PRIVATE_PARAMS"));
    ASSERT_EQ(secrets.size(), 1u);
    EXPECT_EQ(secrets[0].first, "ks-cookie");
    EXPECT_EQ(secrets[0].second, "session=s3cr3t; x=y");
    // 1280 x 4 = 5120 exceeds the default pitch of 640 x 4 = 2560, and the name is matched without
    // regard to case.
    EXPECT_EQ(client.GetDestPitch(), 5120) << "an upper-case WIDTH of 1280 raises the pitch";
}

TEST_F(FlashClientTest, WithoutSecretsNoPrivateParametersReachThePlayer)
{
    setenv("KESTU_PRIVATE_PARAMS", "stale-from-the-host", 1);
    ASSERT_EQ(OpenWith("", {{"src", "x"}}), 1);
    unsetenv("KESTU_PRIVATE_PARAMS");
    // With no secret pair, the host's stale value is removed rather than inherited.
    EXPECT_EQ(folder.Env().count("KESTU_PRIVATE_PARAMS"), 0u);
}

TEST_F(FlashClientTest, AWidthOf500KeepsTheDestinationPitch)
{
    ASSERT_EQ(OpenWith("", {{"width", "500"}}), 1);
    // 500 x 4 = 2000 is below the default 2560, and the pitch is only ever raised, so it stays
    // 2560.
    EXPECT_EQ(client.GetDestPitch(), 2560);
}

TEST_F(FlashClientTest, ThePlayerRunsInTheWorkingPathWithItsPreloadAndLibraryPath)
{
    // The host's own values must be overridden by the client's.
    setenv("LD_LIBRARY_PATH", "/host/value", 1);
    setenv(kFrameLayoutVariable, "host-value", 1);
    ASSERT_EQ(OpenWith(""), 1);
    unsetenv("LD_LIBRARY_PATH");
    unsetenv(kFrameLayoutVariable);
    EXPECT_EQ(folder.Cwd(), folder.Path());
    const auto env = folder.Env();
    // LD_PRELOAD is relative, so it resolves only because the player runs in the working path.
    EXPECT_EQ(env.count("LD_PRELOAD") ? env.at("LD_PRELOAD") : "<unset>", std::string("./") + standin::kPreloadName);
    // The preload library itself sets KESTU_STANDIN_PRELOADED, which proves it was loaded and not
    // merely named.
    EXPECT_EQ(env.count("KESTU_STANDIN_PRELOADED") ? env.at("KESTU_STANDIN_PRELOADED") : "<unset>", "1")
        << "the preload library in the working path was loaded";
    EXPECT_EQ(env.count("LD_LIBRARY_PATH") ? env.at("LD_LIBRARY_PATH") : "<unset>", standin::kEngineDir);
    EXPECT_EQ(env.count(kFrameLayoutVariable) ? env.at(kFrameLayoutVariable) : "<unset>", standin::kLayoutName);
}

TEST_F(FlashClientTest, ThePlayerGetsOnlyTheTwoPipesAndTheHostsStandardError)
{
    // A descriptor the host left inheritable does not reach the player.
    const int inheritable = open("/dev/null", O_RDONLY);
    ASSERT_GE(inheritable, 3);
    const int opened = OpenWith("");
    // Closed only after Open, so it was open while the player was started.
    close(inheritable);
    ASSERT_EQ(opened, 1);
    EXPECT_TRUE(folder.WaitForRecord("fds"));
    std::vector<std::string> fds;
    std::istringstream words(folder.Record("fds"));
    for (std::string fd; words >> fd;)
        fds.push_back(fd);
    std::sort(fds.begin(), fds.end());
    // Descriptors 0 and 1 carry the two pipes and 2 is standard error; nothing else reaches the
    // player.
    EXPECT_EQ(fds, Calls({"0", "1", "2"}));
    char target[4096] = {};
    // The target of this process's standard error, which the player's descriptor 2 must share.
    ASSERT_GT(readlink("/proc/self/fd/2", target, sizeof target - 1), 0);
    // The stand-in records its standard error after its descriptors.
    EXPECT_TRUE(folder.WaitForRecord("stderr"));
    EXPECT_EQ(folder.Record("stderr"), target);
}

TEST_F(FlashClientTest, CompositingModeSetsNoPreloadAndHandsOutTheWindowId)
{
    // A value of 1yes turns compositing on, as the checks below show. It is unset again before
    // Open, which shows the mode is fixed when the client is constructed.
    setenv("KESTU_USE_XCOMPOSITE", "1yes", 1);
    // Clearing LD_PRELOAD keeps an inherited value from being mistaken for one the client set.
    unsetenv("LD_PRELOAD");
    FlashClient compositing;
    unsetenv("KESTU_USE_XCOMPOSITE");
    folder.Script("waitcmd PLAY\nwindowid 77\nmark wrote\n");
    compositing.SetWorkingPath(folder.Path().c_str());
    ASSERT_EQ(compositing.Open("http://example.com/"), 1);
    const auto env = folder.Env();
    EXPECT_EQ(env.count("LD_PRELOAD"), 0u);
    EXPECT_EQ(env.count("KESTU_STANDIN_PRELOADED"), 0u);
    EXPECT_EQ(env.count("LD_LIBRARY_PATH") ? env.at("LD_LIBRARY_PATH") : "<unset>", standin::kEngineDir);
    // In compositing mode GetImage returns the header's window id as a pointer, not the pixels.
    EXPECT_EQ(compositing.GetImage(), nullptr) << "window id 0 before the player wrote one";
    compositing.Play();
    ASSERT_TRUE(folder.WaitForMark("wrote"));
    EXPECT_EQ(compositing.GetImage(), reinterpret_cast<void*>(uintptr_t{77}));
    compositing.Close();
}

TEST_F(FlashClientTest, AWorkingPathThatDoesNotExistLeavesThePlayerInTheHostsDirectory)
{
    // The test moves into the folder so the inherited directory is a known path, and moves back
    // right after Open.
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(folder.Path().c_str()), 0);
    client.SetWorkingPath("/nonexistent/kestu/folder");
    const int opened = client.Open("x");
    EXPECT_EQ(chdir(previous), 0);
    ASSERT_EQ(opened, 1);
    // A failed chdir in the child does not stop the start; the player keeps the directory it
    // inherited.
    EXPECT_EQ(folder.Cwd(), folder.Path());
}

TEST_F(FlashClientTest, AMissingPlayerWritesTheExecFailureLineIntoTheEventPipe)
{
    // The expected exec failure line shows the program cannot be found here (ENOENT).
    Folder empty(false);
    client.SetWorkingPath(empty.Path().c_str());
    ASSERT_EQ(client.Open("x"), 1);
    const pid_t pid = client.GetPlayerPid();
    // No listener is set, so the event thread leaves the pipe alone.
    std::string line;
    // The test reads the event pipe itself, since no event thread consumes it.
    const int fd = client.GetEventReadFd();
    ASSERT_NE(fd, -1);
    // A line can come in several reads, so bytes are gathered until the line feed. Each poll waits
    // at most 5 s, so a missing line fails instead of hanging.
    while (line.find('\n') == std::string::npos) {
        pollfd readable = {fd, POLLIN, 0};
        ASSERT_GT(poll(&readable, 1, 5000), 0);
        char bytes[256];
        const ssize_t count = read(fd, bytes, sizeof bytes);
        ASSERT_GT(count, 0);
        line.append(bytes, static_cast<size_t>(count));
    }
    EXPECT_EQ(line, std::string("*********EXEC (./") + standin::kProgramName + ") FAILED! <No such file or directory>\n");
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // The child exits with 127 after the failed exec.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 127) << "a program that did not run is no clean exit";
    client.Close();
    // Close reaps the child even though its program never ran.
    EXPECT_TRUE(standin::ProcessGone(pid));
}

TEST_F(FlashClientTest, ASizeThatDoesNotFitTheFrameBufferFailsTheOpenCleanly)
{
    testing::internal::CaptureStdout();
    // 4000 x 4000 x 4 = 64,000,000 bytes, far over the 10,485,760 bytes of pixel space, so Open
    // refuses before starting anything.
    const int opened = OpenWith("", {{"width", "4000"}, {"height", "4000"}});
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(opened, 0);
    EXPECT_NE(output.find("frame size 4000x4000 does not fit the frame buffer"), std::string::npos) << output;
    // Even a refused open tells the listener the playback ended, which releases a host waiting for
    // that.
    EXPECT_EQ(listener.Lines(), Calls({"OnPlaybackEnded"}));
    EXPECT_FALSE(client.IsOpen());
    EXPECT_EQ(client.GetSemaphoreId(), -1);
    EXPECT_EQ(client.GetPlayerPid(), -1);
    // waitpid(-1, WNOHANG) failing with ECHILD means this process has no child at all.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << "no player was started";
    EXPECT_EQ(errno, ECHILD);
    // The client stays usable.
    EXPECT_EQ(OpenWith("", {{"width", "1280"}, {"height", "720"}}), 1);
}

// The frame buffer.

TEST_F(FlashClientTest, TheFrameBufferFileHeaderAndSemaphoreAfterOpen)
{
    // Created through the C interface, with a crop set before Open; Open writes that crop into the
    // header.
    FlashClient* created = FlashCreate(0);
    FlashSetCrop(created, 1, 2, 3, 4);
    FlashSetWorkingPath(created, folder.Path().c_str());
    FlashClient& fresh = *created;
    ASSERT_EQ(fresh.Open("x"), 1);
    // With width 640, the default pitch is 640 x 4 = 2560.
    EXPECT_EQ(fresh.GetDestPitch(), 2560) << "a pitch of 0 is raised to width x 4";

    struct stat info = {};
    ASSERT_EQ(stat(fresh.GetFrameFilePath().c_str(), &info), 0);
    // 10,486,785 bytes = a 1024-byte header + 10,485,760 bytes of pixel space + one trailing byte.
    // Mode 0600 gives access to the owner only.
    EXPECT_EQ(info.st_size, 10486785);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    MappedFrame frame(fresh.GetFrameFilePath());
    ASSERT_TRUE(frame.Ok());
    // The last byte of the file, just past the pixel space.
    EXPECT_EQ(frame.Bytes()[kFrameFileSize - 1], '*');
    // The header starts with the magic KSFLASH1, followed at offset 8 by the pid of the creating
    // process.
    EXPECT_EQ(std::memcmp(frame.Bytes(), "KSFLASH1", 8), 0);
    EXPECT_EQ(frame.Int(8), static_cast<int32_t>(getpid()));
    EXPECT_EQ(frame.Int(kOffsets.width), 640);
    EXPECT_EQ(frame.Int(kOffsets.height), 480);
    EXPECT_EQ(frame.Int(kOffsets.depth), 32);
    EXPECT_EQ(frame.Int(kOffsets.requestedWidth), 640);
    EXPECT_EQ(frame.Int(kOffsets.destPitch), 2560);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(frame.Int(kOffsets.cropLeft + 4 * i), i + 1);
    EXPECT_EQ(frame.WindowId(), 0u);
    if (standin::k64) {
        EXPECT_EQ(frame.Int(12), 0) << "newFrameFlag";
        EXPECT_EQ(frame.Int(52), 0);
    }
    // Every byte from the end of the window id up to the 1024-byte header end is zero.
    for (size_t offset = kOffsets.windowId + (standin::k64 ? 8 : 4); offset < 1024; ++offset)
        ASSERT_EQ(frame.Bytes()[offset], 0) << "reserved byte " << offset;

    EXPECT_EQ(FlashGetWidth(created), 640);
    EXPECT_EQ(FlashGetHeight(created), 480);
    EXPECT_EQ(FlashGetPitch(created), 2560);
    EXPECT_EQ(FlashGetDepth(created), 32);

    // A value of 1 means unlocked. The set holds one semaphore with owner-only mode 0600.
    EXPECT_EQ(semctl(fresh.GetSemaphoreId(), 0, GETVAL), 1);
    struct semid_ds semaphore = {};
    // semctl's fourth argument is a semun union, which the caller declares itself.
    union {
        int val;
        struct semid_ds* buf;
    } argument;
    argument.buf = &semaphore;
    ASSERT_EQ(semctl(fresh.GetSemaphoreId(), 0, IPC_STAT, argument), 0);
    EXPECT_EQ(semaphore.sem_perm.mode & 0777, 0600u);
    EXPECT_EQ(semaphore.sem_nsems, 1u);
    FlashClose(created);
    // The handle from FlashCreate is released with delete after it is closed.
    delete created;
}

TEST_F(FlashClientTest, SetCropAndSetDestPitchWriteTheHeaderWhileOpen)
{
    ASSERT_EQ(OpenWith(""), 1);
    MappedFrame frame(client.GetFrameFilePath());
    // While open, SetCrop writes the header under the semaphore and releases it afterwards, so the
    // value reads 1 again.
    FlashSetCrop(&client, 10, 20, 30, 40);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(frame.Int(kOffsets.cropLeft + 4 * i), 10 * (i + 1));
    EXPECT_EQ(semctl(client.GetSemaphoreId(), 0, GETVAL), 1) << "SetCrop released the lock it took";
    FlashSetDestPitch(&client, 4096);
    EXPECT_EQ(frame.Int(kOffsets.destPitch), 4096);
    // GetPitch reports width x 4 = 2560, not the 4096 written to the header.
    EXPECT_EQ(FlashGetPitch(&client), 2560) << "the pitch is width x 4 whatever destPitch says";
}

TEST_F(FlashClientTest, ALockHeldByThePlayerFailsAfterOneSecondAndTheUnlockAddsNothing)
{
    // The stand-in holds the lock for longer than the client waits.
    ASSERT_EQ(OpenWith("hold 2000\n"), 1);
    ASSERT_TRUE(folder.WaitForMark("held"));
    testing::internal::CaptureStdout();
    const auto start = std::chrono::steady_clock::now();
    FlashLockImage(&client);
    const double waited = standin::SecondsSince(start);
    const std::string output = testing::internal::GetCapturedStdout();
    // With no log function set, the failure is printed to standard output.
    EXPECT_EQ(output.rfind("Semaphore lock failed. Reason: ", 0), 0u) << output;
    EXPECT_FALSE(client.HoldsImageLock());
    // The lower bound shows the lock waited on a timer instead of failing at once.
    EXPECT_GT(waited, 0.5) << "the lock waited before it gave up";
    // After a failed lock the unlock must not post; a post would raise the value to 2 and let two
    // holders in at once.
    FlashUnlockImage(&client);
    ASSERT_TRUE(folder.WaitForMark("released"));
    EXPECT_EQ(semctl(client.GetSemaphoreId(), 0, GETVAL), 1) << "an unlock after a failed lock adds nothing";
    // A lock that works is released by the unlock.
    FlashLockImage(&client);
    EXPECT_TRUE(client.HoldsImageLock());
    EXPECT_EQ(semctl(client.GetSemaphoreId(), 0, GETVAL), 0);
    FlashUnlockImage(&client);
    EXPECT_EQ(semctl(client.GetSemaphoreId(), 0, GETVAL), 1);
    // HoldsImageLock makes a repeated unlock post nothing.
    FlashUnlockImage(&client);
    EXPECT_EQ(semctl(client.GetSemaphoreId(), 0, GETVAL), 1) << "a second unlock adds nothing";
}

TEST_F(FlashClientTest, AFrameThePlayerWroteIsReadThroughTheImage)
{
    ASSERT_EQ(OpenWith("say CONFIG 320 200\nwaitcmd PLAY\nframe 5a 4242\nmark framed\n"), 1);
    ASSERT_TRUE(listener.WaitFor("OnConfigChange 320 200"));
    FlashPlay(&client);
    ASSERT_TRUE(folder.WaitForMark("framed"));
    // The argument is in microseconds: elsewhere 50000 takes at least 0.04 s, so 2000000 allows up
    // to 2 s.
    EXPECT_TRUE(client.FlashUpdate(2000000));
    EXPECT_EQ(listener.Frames(), 1);
    FlashLockImage(&client);
    const unsigned char* pixels = static_cast<const unsigned char*>(FlashGetImage(&client));
    ASSERT_NE(pixels, nullptr);
    const size_t bytes = static_cast<size_t>(FlashGetHeight(&client)) * FlashGetPitch(&client);
    // 320 x 200 x 4 = 256,000 bytes.
    EXPECT_EQ(bytes, 320u * 200u * 4u);
    size_t wrong = 0;
    for (size_t i = 0; i < bytes; ++i)
        wrong += pixels[i] != 0x5a;
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(pixels[bytes], 0) << "nothing past the frame";
    FlashUnlockImage(&client);
    MappedFrame frame(client.GetFrameFilePath());
    EXPECT_EQ(frame.WindowId(), 4242u);
    if (standin::k64) {
        EXPECT_EQ(frame.Int(12), 0) << "the client cleared newFrameFlag";
    }
}

TEST_F(FlashClientTest, AnUpdateWithoutAFrameEndsAtItsTimeOut)
{
    ASSERT_EQ(OpenWith(""), 1);
    const auto start = std::chrono::steady_clock::now();
    const bool result = client.FlashUpdate(50000);
    EXPECT_GE(standin::SecondsSince(start), 0.04);
    // The two builds differ: 64-bit reports a frame only when newFrameFlag is raised, while 32-bit
    // reports one after every wait, timed out or not.
    if (standin::k64) {
        // The 64-bit build reports a frame only when the player raised the flag.
        EXPECT_FALSE(result);
        EXPECT_EQ(listener.Frames(), 0);
    } else {
        EXPECT_TRUE(result);
        EXPECT_EQ(listener.Frames(), 1) << "OnNewFrame also after a wait that timed out";
    }
}

TEST_F(FlashClientTest, AnUpdateOnAClientThatIsNotOpenDoesNothing)
{
    client.SetListener(&listener);
    // On a client that is not open, the update returns false with no wait and no listener call.
    EXPECT_FALSE(client.FlashUpdate(10000));
    FlashUpdate(&client, 10000);
    EXPECT_EQ(listener.Frames(), 0);
    EXPECT_EQ(FlashGetImage(&client), nullptr);
    EXPECT_EQ(FlashGetWidth(&client), 0);
}

TEST_F(FlashClientTest, WithoutAFrameSignalQueueTheWaitStillPacesAndCallsOnNewFrame)
{
    // No message queue can be created under a zero queue limit.
    struct rlimit previous;
    ASSERT_EQ(getrlimit(RLIMIT_MSGQUEUE, &previous), 0);
    struct rlimit none = {0, previous.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_MSGQUEUE, &none), 0);
    const int opened = OpenWith("frame 11\nmark framed\n");
    setrlimit(RLIMIT_MSGQUEUE, &previous);
    ASSERT_EQ(opened, 1);
    ASSERT_TRUE(folder.WaitForMark("framed"));
    // The player attaches the semaphore and the frame file but finds no queue.
    EXPECT_EQ(folder.Record("attach"), "sem=ok mm=ok queue=fail");
    for (int i = 0; i < 3; ++i) {
        const auto start = std::chrono::steady_clock::now();
        // With no queue, even a zero timeout sleeps at least about 12 ms instead of returning at
        // once.
        client.FlashUpdate(0);
        EXPECT_GE(standin::SecondsSince(start), 0.012) << "the wait does not spin";
    }
    EXPECT_EQ(listener.Frames(), standin::k64 ? 1 : 3);
}

// Commands.

TEST_F(FlashClientTest, EveryCommandLeavesAsItsExactBytes)
{
    ASSERT_EQ(OpenWith(""), 1);
    FlashSendKeyStroke(&client, 13);
    // The key code is sent as an unsigned 32-bit value, so -1 becomes 4294967295.
    FlashSendKeyStroke(&client, -1);
    FlashSendMouseClick(&client, 10, 20);
    FlashSendMouseMove(&client, 0, 719);
    FlashSmallStep(&client, true);
    FlashSmallStep(&client, false);
    FlashBigStep(&client, false);
    FlashBigStep(&client, true);
    FlashPause(&client);
    FlashPlay(&client);
    FlashSetVolume(&client, 75);
    FlashActivateExt(&client, 3);
    // Text goes out after an @ with its callback name and a 0 or 1 flag, unencoded. Empty text
    // gives "TEXT @ cb 0".
    FlashUserText(&client, "a%20b", "onText", true);
    FlashUserText(&client, "", "cb", false);
    // 1022 bytes of text still leave as one whole line.
    const std::string long1022(1022, 't');
    FlashUserText(&client, long1022.c_str(), "cb", true);
    // SendCommand writes its bytes unchanged, line feed included.
    client.SendCommand("RAW LINE\n");
    const std::string expected = "KEY 13\n"
                                 "KEY 4294967295\n"
                                 "CLICK 10,20\n"
                                 "MOVE 0,719\n"
                                 "STEP 1\n"
                                 "STEP 0\n"
                                 "BIGSTEP 0\n"
                                 "BIGSTEP 1\n"
                                 "PAUSE\n"
                                 "PLAY\n"
                                 "VOL 75\n"
                                 "EXT 3\n"
                                 "TEXT @a%20b onText 1\n"
                                 "TEXT @ cb 0\n"
                                 "TEXT @" +
                                 long1022 + " cb 1\n" + "RAW LINE\n";
    // Every command arrives on the one pipe in call order.
    EXPECT_TRUE(folder.WaitForCommands(expected)) << folder.Commands();
    EXPECT_FALSE(FlashIsPaused(&client));
    EXPECT_FALSE(FlashIsDone(&client));
}

TEST_F(FlashClientTest, CommandsToAPlayerThatIsGoneAreLostQuietly)
{
    ASSERT_EQ(OpenWith("exit 0\n"), 1);
    const pid_t pid = folder.Pid();
    ASSERT_TRUE(listener.WaitFor("OnPlaybackEnded")) << "the event pipe ended with the player";
    FlashPause(&client); // would raise SIGPIPE, which the client ignores
    FlashPlay(&client);
    client.Close();
    EXPECT_TRUE(standin::ProcessGone(pid));
}

// Events.

TEST_F(FlashClientTest, EveryEventReachesItsListenerSlot)
{
    ASSERT_EQ(OpenWith("say START PLAYBACK\\n\n"
                       "say PAUSED\n"
                       "say RESUMED\n"
                       "say PROGRESS -5\n"
                       "say TIME 3600\n"
                       "say DURATION 7200\n"
                       "say CONFIG 800 600\n"
                       "say MODE 1\n"
                       "say NOTIFY a%20b c 3\n"
                       "say EXTON 4 x y\n"
                       "say EXTOFF 4\n"
                       "say GETTEXT prompt%3A onAnswer\n"
                       "say CANPAUSE 1\n"
                       "say CANSKIP 0\n"
                       "say CANSETVOLUME 1\n"
                       "say HELLO world\n"
                       "say *********EXEC (./x) FAILED! <nothing>\n"
                       "say TIME 4294967295\n"
                       "say END PLAYBACK 2\n"),
              1);
    // The HELLO line and the exec failure line in mid-stream produce no call. TIME 4294967295
    // arrives as -1. END after one START ends the playback.
    const std::vector<std::string> expected = {
        "OnPlaybackStarted", "OnPaused", "OnResumed", "OnProgress -5", "OnPlayTime 3600", "OnDuration 7200",
        "OnConfigChange 800 600", "OnModeChange 1", "OnNotify a%20b c 3", "OnExtensionOn 4 x y", "OnExtensionOff 4",
        "OnGetText prompt%3A onAnswer", "OnCanPause 1", "OnCanSkip 0", "OnCanSetVolume 1", "OnPlayTime -1",
        "OnPlaybackEnded",
    };
    ASSERT_TRUE(listener.WaitForCount(expected.size()));
    EXPECT_EQ(listener.Lines(), expected);
    // 800 x 4 = 3200 was already in the header when OnConfigChange ran.
    EXPECT_EQ(listener.headerAtConfig, "800 600 3200") << "the header is written before OnConfigChange";
    EXPECT_EQ(client.GetWidth(), 800);
    EXPECT_EQ(client.GetHeight(), 600);
    EXPECT_EQ(client.GetPitch(), 3200);
    // One start and one end bring the count back to 0.
    EXPECT_EQ(client.GetPlaybackCount(), 0);
    EXPECT_FALSE(client.IsPaused());
}

TEST_F(FlashClientTest, ALineSplitAcrossReadsIsParsedOnce)
{
    // PROG arrives, then RESS 12 150 ms later; the reader joins the two reads into one PROGRESS 12
    // line.
    ASSERT_EQ(OpenWith("raw PROG\nsleep 150\nraw RESS 12\\n\nsay PAUSED\n"), 1);
    ASSERT_TRUE(listener.WaitForCount(2));
    EXPECT_EQ(listener.Lines(), Calls({"OnProgress 12", "OnPaused"}));
}

TEST_F(FlashClientTest, AnOverLongLineIsDroppedUpToItsLineFeed)
{
    // The 5000 X bytes drop their whole line, PROGRESS 1 included. The 4096 Y bytes plus 10 Z
    // bytes from a later read also drop theirs. The lines between them survive.
    ASSERT_EQ(OpenWith("raw PROGRESS 1\nrep 5000 X\nraw \\n\nsay PROGRESS 7\n"
                       "rep 4096 Y\nsleep 100\nrep 10 Z\nsay \nsay PAUSED\nsay CANPAUSE 1\n"),
              1);
    ASSERT_TRUE(listener.WaitFor("OnCanPause 1"));
    EXPECT_EQ(listener.Lines(), Calls({"OnProgress 7", "OnPaused", "OnCanPause 1"}));
}

TEST_F(FlashClientTest, StringFieldsAtTheirLimitsArriveWhole)
{
    // Each string field holds up to 1023 bytes, and 1023 arrive whole. The 1500-byte GETTEXT
    // callback name is cut to 1023.
    ASSERT_EQ(OpenWith("raw NOTIFY\\s\nrep 1023 a\nraw \\s\nrep 1023 b\nsay \\s9\n"
                       "raw EXTON 5\\s\nrep 1023 c\nraw \\s\nrep 1023 d\nsay \n"
                       "raw GETTEXT\\s\nrep 1023 e\nraw \\s\nrep 1500 f\nsay \n"),
              1);
    ASSERT_TRUE(listener.WaitForCount(3));
    const auto calls = listener.Lines();
    EXPECT_EQ(calls[0], Text("OnNotify", std::string(1023, 'a'), std::string(1023, 'b'), 9));
    EXPECT_EQ(calls[1], Text("OnExtensionOn", 5, std::string(1023, 'c'), std::string(1023, 'd')));
    EXPECT_EQ(calls[2], Text("OnGetText", std::string(1023, 'e'), std::string(1023, 'f')))
        << "the uncut callback name is cut to the field's 1023 bytes";
}

TEST_F(FlashClientTest, EventsWaitUnreadUntilAListenerIsSet)
{
    ASSERT_EQ(OpenWith("say PAUSED\nsay PROGRESS 3\nmark said\n", {}, false), 1);
    ASSERT_TRUE(folder.WaitForMark("said"));
    int unread = 0;
    ASSERT_EQ(ioctl(client.GetEventReadFd(), FIONREAD, &unread), 0);
    // "PAUSED\n" is 7 bytes and "PROGRESS 3\n" is 11, making 18.
    EXPECT_EQ(unread, 18) << "both lines are still in the pipe";
    EXPECT_TRUE(listener.Lines().empty());
    // Setting the listener starts the reading, and both waiting events arrive in order.
    FlashSetCallback(&client, &listener);
    ASSERT_TRUE(listener.WaitForCount(2));
    EXPECT_EQ(listener.Lines(), Calls({"OnPaused", "OnProgress 3"}));
}

TEST_F(FlashClientTest, StartsAndEndsAreCounted)
{
    ASSERT_EQ(OpenWith("say START PLAYBACK\\n\nsay START PLAYBACK\\n\nsay END PLAYBACK 2\nsay PAUSED\n"), 1);
    ASSERT_TRUE(listener.WaitFor("OnPaused"));
    // An END while two starts are counted only lowers the count to 1; no OnPlaybackEnded is
    // called.
    EXPECT_EQ(listener.Lines(), Calls({"OnPlaybackStarted", "OnPlaybackStarted", "OnPaused"}))
        << "two starts and one end: no end";
    EXPECT_EQ(client.GetPlaybackCount(), 1);
}

TEST_F(FlashClientTest, AnEndWithoutAStartCountsBelowZeroAndEnds)
{
    ASSERT_EQ(OpenWith("say END PLAYBACK 2\n"), 1);
    ASSERT_TRUE(listener.WaitFor("OnPlaybackEnded"));
    // An END with nothing counted takes the count to -1 and still ends.
    EXPECT_EQ(client.GetPlaybackCount(), -1);
}

TEST_F(FlashClientTest, ThePlayerEndingWhilePlaybacksAreCountedEndsThemOnce)
{
    ASSERT_EQ(OpenWith("say START PLAYBACK\\n\nsay START PLAYBACK\\n\nsleep 50\nexit 0\n"), 1);
    ASSERT_TRUE(listener.WaitFor("OnPlaybackEnded"));
    // The pipe closing with two playbacks counted gives one OnPlaybackEnded and resets the count
    // to 0.
    EXPECT_EQ(client.GetPlaybackCount(), 0);
    client.Close(); // the event thread has ended: no call can follow
    EXPECT_EQ(listener.Lines(), Calls({"OnPlaybackStarted", "OnPlaybackStarted", "OnPlaybackEnded"}));
}

TEST_F(FlashClientTest, EndOfTheEventPipeAfterThePlaybacksEndedReportsNothingMore)
{
    ASSERT_EQ(OpenWith("say START PLAYBACK\\n\nsay END PLAYBACK 2\nsay PAUSED\ncloseout\nmark closed\n"), 1);
    ASSERT_TRUE(listener.WaitFor("OnPaused"));
    ASSERT_TRUE(folder.WaitForMark("closed"));
    client.Close(); // the event thread has ended: no call can follow
    // Once the count is back to 0 and the end was reported, the pipe's end adds no second
    // OnPlaybackEnded.
    EXPECT_EQ(listener.Lines(), Calls({"OnPlaybackStarted", "OnPlaybackEnded", "OnPaused"}));
}

TEST_F(FlashClientTest, APlayerThatEndsBeforeStartingAPlaybackEndsItsHostsWait)
{
    ASSERT_EQ(OpenWith("say PAUSED\ncloseout\nmark closed\n"), 1);
    ASSERT_TRUE(listener.WaitFor("OnPlaybackEnded"));
    // The pipe closing before any start still reports one end.
    EXPECT_EQ(listener.Lines(), Calls({"OnPaused", "OnPlaybackEnded"}));
}

TEST_F(FlashClientTest, APlayerProgramThatDoesNotRunEndsItsHostsWaitAndSaysWhy)
{
    Folder empty(false);
    client.SetWorkingPath(empty.Path().c_str());
    client.SetListener(&listener);
    testing::internal::CaptureStdout();
    ASSERT_EQ(client.Open("x"), 1);
    EXPECT_TRUE(listener.WaitFor("OnPlaybackEnded"));
    const std::string output = testing::internal::GetCapturedStdout();
    // The message carries no trailing line feed.
    EXPECT_EQ(output, "the player program could not be started. Reason: No such file or directory");
    // The detail of a start failure is the exec errno.
    EXPECT_EQ(listener.endAtEnded, Text(FLASH_PLAYER_NOT_STARTED, ENOENT));
    client.Close();
}

struct EndCase {
    const char* name;
    const char* script;
    bool kill;
    FlashPlayerEnd kind;
    int detail;
};

// The end the listener hears comes after the client reaped the player, and
// what it saw stays after the close, until the next open.
TEST_F(FlashClientTest, HowThePlayerEndedIsKeptWhenItIsReaped)
{
    // For an exit, detail is the exit status; for a kill, it is the signal number.
    const EndCase cases[] = {
        {"exits with a failure status", "say START PLAYBACK\nexit 3\n", false, FLASH_PLAYER_EXITED, 3},
        {"exits at once", "exit 1\n", false, FLASH_PLAYER_EXITED, 1},
        {"exits cleanly", "say START PLAYBACK\nexit 0\n", false, FLASH_PLAYER_EXITED, 0},
        {"is killed", "say START PLAYBACK\nmark started\n", true, FLASH_PLAYER_KILLED, SIGKILL},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        Listener heard;
        heard.client = &client;
        folder.Script(c.script);
        client.SetWorkingPath(folder.Path().c_str());
        client.SetListener(&heard);
        ASSERT_EQ(client.Open("x"), 1);
        int detail = -1;
        // Right after Open, no end is known yet.
        EXPECT_EQ(FlashGetPlayerEnd(&client, &detail), FLASH_PLAYER_NOT_ENDED);
        if (c.kill) {
            ASSERT_TRUE(folder.WaitForMark("started"));
            ASSERT_EQ(kill(client.GetPlayerPid(), SIGKILL), 0);
        }
        ASSERT_TRUE(heard.WaitFor("OnPlaybackEnded"));
        EXPECT_EQ(heard.endAtEnded, Text(static_cast<int>(c.kind), c.detail));
        client.Close();
        // The end survives Close.
        EXPECT_EQ(FlashGetPlayerEnd(&client, &detail), c.kind);
        EXPECT_EQ(detail, c.detail);
    }
}

TEST_F(FlashClientTest, ANameTheClientSetsItselfIsRefusedFromTheHost)
{
    std::vector<std::string> owned;
    // The names come as an array ended by a null pointer.
    for (const char* const* name = FlashGetOwnedParameterNames(); *name; ++name)
        owned.push_back(*name);
    EXPECT_EQ(owned, Calls({"sem", "mm", "ms", "ipc_name"}));
    // Mixed case is refused too, so names are compared without regard to case.
    for (const char* name : {"sem", "MM", "ms", "Ipc_Name"}) {
        SCOPED_TRACE(name);
        testing::internal::CaptureStdout();
        const int opened = OpenWith("", {{"src", "x"}, {name, "1"}});
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_EQ(opened, 0);
        EXPECT_EQ(output, std::string("start-up parameter \"") + name + "\" is set by the client, not by its host");
        EXPECT_FALSE(folder.HasRecord("argv")) << "no player was started";
    }
    // Each of the four refused opens tells the listener once that the playback ended.
    EXPECT_EQ(listener.Lines(), Calls({"OnPlaybackEnded", "OnPlaybackEnded", "OnPlaybackEnded", "OnPlaybackEnded"}));
}

void KeepMessage(const char* message, void* data)
{
    // data is the pointer given with FlashSetLogFunction, here the test's vector.
    static_cast<std::vector<std::string>*>(data)->push_back(message);
}

TEST_F(FlashClientTest, TheClientsMessagesGoToTheHostsLogFunctionWhenItSetsOne)
{
    std::vector<std::string> messages;
    // FlashSetLogFunction takes no client, so the function applies process-wide.
    FlashSetLogFunction(KeepMessage, &messages);
    testing::internal::CaptureStdout();
    EXPECT_EQ(OpenWith("", {{"width", "4000"}, {"height", "4000"}}), 0);
    client.Close();
    FlashSetLogFunction(nullptr, nullptr);
    // The first Close logs its lock failure to the function. After the reset, the second Close
    // prints to standard output.
    client.Close();
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(messages, Calls({"frame size 4000x4000 does not fit the frame buffer",
                               "Semaphore lock failed. Reason: Invalid argument"}));
    EXPECT_EQ(output, "Semaphore lock failed. Reason: Invalid argument") << "the default is standard output again";
}

struct AskingHost {
    FlashClient* client;
    std::vector<std::string> heard;
};

void AskHowItEnded(const char* message, void* data)
{
    auto* host = static_cast<AskingHost*>(data);
    int detail = 0;
    // Calls back into the client from inside the client's own log call.
    const FlashPlayerEnd end = FlashGetPlayerEnd(host->client, &detail);
    host->heard.push_back(Text(message, static_cast<int>(end), detail));
}

// The log function may ask the client how its player ended while it is
// told that the program could not be run.
TEST_F(FlashClientTest, ALogFunctionMayAskHowThePlayerEnded)
{
    Folder empty(false);
    AskingHost host{&client, {}};
    FlashSetLogFunction(AskHowItEnded, &host);
    client.SetWorkingPath(empty.Path().c_str());
    client.SetListener(&listener);
    ASSERT_EQ(client.Open("x"), 1);
    EXPECT_TRUE(listener.WaitFor("OnPlaybackEnded"));
    client.Close();
    FlashSetLogFunction(nullptr, nullptr);
    // The end kind and errno are already recorded when the start failure is logged.
    EXPECT_EQ(host.heard, Calls({Text("the player program could not be started. Reason: No such file or directory",
                                      FLASH_PLAYER_NOT_STARTED, ENOENT)}));
}

TEST_F(FlashClientTest, AConfigLargerThanThePixelSpaceIsRefused)
{
    testing::internal::CaptureStdout();
    // 5000 x 5000 x 4 = 100,000,000 bytes is over the pixel space, and CONFIG 0 10 is dropped as
    // well. Neither changes the size, the header pitch or calls the listener.
    ASSERT_EQ(OpenWith("say CONFIG 5000 5000\nsay CONFIG 0 10\nsay PAUSED\n"), 1);
    ASSERT_TRUE(listener.WaitFor("OnPaused"));
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(listener.Lines(), Calls({"OnPaused"}));
    EXPECT_NE(output.find("frame size 5000x5000 does not fit the frame buffer"), std::string::npos) << output;
    EXPECT_EQ(client.GetWidth(), 640);
    EXPECT_EQ(client.GetHeight(), 480);
    MappedFrame frame(client.GetFrameFilePath());
    EXPECT_EQ(frame.Int(kOffsets.destPitch), 2560);
}

TEST_F(FlashClientTest, ALargestFrameThatFitsIsAccepted)
{
    // 2560 x 4 = 10240 bytes of pitch x 1024 rows = 10,485,760, exactly the pixel space.
    ASSERT_EQ(OpenWith("say CONFIG 2560 1024\n"), 1);
    ASSERT_TRUE(listener.WaitFor("OnConfigChange 2560 1024"));
    EXPECT_EQ(client.GetPitch() * client.GetHeight(), 10485760);
}

// Closing from inside a listener call.

// Closes its client from inside the listener call named, and opens it again
// in reopenIn when that is set.
class ClosingListener : public Listener {
public:
    // The base listener records the call before any close.
    void OnPlaybackEnded() override
    {
        Listener::OnPlaybackEnded();
        CloseIn("OnPlaybackEnded");
    }
    void OnPaused() override
    {
        Listener::OnPaused();
        CloseIn("OnPaused");
    }
    void OnNewFrame() override
    {
        Listener::OnNewFrame();
        CloseIn("NewFrame");
    }

    std::string closeIn;
    Folder* reopenIn = nullptr;
    std::atomic<bool> closed{false};

private:
    // exchange lets only one thread close, even when the event thread and the update thread both
    // reach a matching call.
    void CloseIn(const std::string& call)
    {
        if (call != closeIn || closed.exchange(true))
            return;
        FlashClose(client);
        if (reopenIn) {
            reopenIn->Script("say PAUSED\n");
            FlashSetWorkingPath(client, reopenIn->Path().c_str());
            // Reopened with no pairs, in the second folder whose script says PAUSED.
            FlashOpen(client, 0, nullptr, nullptr);
        }
        // Recorded after the close and any reopen, so the tests can order later calls against it.
        Record("closed");
    }
};

// The threads of this process.
size_t ThreadCount()
{
    // Each entry under /proc/self/task other than . and .. is one thread.
    size_t count = 0;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (const dirent* entry = readdir(tasks))
            count += entry->d_name[0] != '.';
        closedir(tasks);
    }
    return count;
}

// The host keeps updating on its own thread while a listener call closes
// the client; every call after the close does nothing.
TEST(ClosingFromAListenerCall, LeavesEveryLaterCallHarmless)
{
    unsetenv("KESTU_USE_XCOMPOSITE");
    const struct {
        const char* call;
        const char* script;
    } cases[] = {
        {"OnPlaybackEnded", "say START PLAYBACK\\n\nframe 11\nsay END PLAYBACK 0\nsay PROGRESS 5\n"},
        {"OnPaused", "frame 11\nsay PAUSED\nsay PROGRESS 5\n"},
        {"NewFrame", "frame 11\nsay PROGRESS 5\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        Folder folder;
        FlashClient client;
        ClosingListener listener;
        listener.client = &client;
        listener.closeIn = c.call;
        folder.Script(c.script);
        client.SetWorkingPath(folder.Path().c_str());
        client.SetListener(&listener);
        ASSERT_EQ(client.Open("x"), 1);
        const pid_t player = folder.Pid();
        const auto start = std::chrono::steady_clock::now();
        // The host's thread keeps updating so a NewFrame close can happen on it. The loop gives up
        // after 15 s.
        while (!listener.closed && standin::SecondsSince(start) < 15)
            FlashUpdate(&client, 1000);
        ASSERT_TRUE(listener.WaitFor("closed", 15s));

        const int frames = listener.Frames();
        // Twenty further updates after the close must deliver no frame.
        for (int i = 0; i < 20; ++i)
            FlashUpdate(&client, 1000);
        EXPECT_FALSE(client.FlashUpdate(1000));
        EXPECT_EQ(listener.Frames(), frames) << "no frame after the close";
        EXPECT_FALSE(client.IsOpen());
        EXPECT_EQ(FlashGetImage(&client), nullptr);
        EXPECT_EQ(FlashGetWidth(&client), 0);
        testing::internal::CaptureStdout();
        // On a closed client, lock and unlock print a failure, and the captured output is thrown
        // away.
        FlashLockImage(&client);
        FlashUnlockImage(&client);
        testing::internal::GetCapturedStdout();
        FlashPause(&client);
        EXPECT_TRUE(standin::ProcessGone(player)) << "the player was reaped";
        // The frame signal and the event line travel apart, so the event may
        // come before the close; it never comes after it.
        const std::vector<std::string> calls = listener.Lines();
        const auto closedAt = std::find(calls.begin(), calls.end(), "closed");
        EXPECT_EQ(std::find(closedAt, calls.end(), "OnProgress 5"), calls.end())
            << "nothing is delivered after the close";
    }
}

// Closed and opened again from a listener call on the event thread: the
// second player's events arrive, and the first event thread ends.
TEST(ClosingFromAListenerCall, AndOpeningAgainLeavesOneEventThread)
{
    unsetenv("KESTU_USE_XCOMPOSITE");
    Folder first;
    Folder second;
    FlashClient client;
    ClosingListener listener;
    listener.client = &client;
    listener.closeIn = "OnPlaybackEnded";
    listener.reopenIn = &second;
    // Counted before Open, which adds one event thread.
    const size_t threadsBefore = ThreadCount();
    first.Script("say START PLAYBACK\\n\nsay END PLAYBACK 0\n");
    client.SetWorkingPath(first.Path().c_str());
    client.SetListener(&listener);
    ASSERT_EQ(client.Open("x"), 1);
    ASSERT_TRUE(listener.WaitFor("closed", 15s));
    ASSERT_TRUE(listener.WaitFor("OnPaused", 15s)) << "the player opened from the listener call talks";
    EXPECT_TRUE(client.IsOpen());
    // Only one thread more than before means the first event thread ended after the reopen.
    EXPECT_TRUE(standin::WaitUntil([&] { return ThreadCount() == threadsBefore + 1; }, 15000))
        << ThreadCount() << " threads; " << threadsBefore << " before the open";
    client.Close();
    EXPECT_TRUE(standin::WaitUntil([&] { return ThreadCount() == threadsBefore; }, 15000));
}

// Teardown (the player is reaped, never left a zombie).

TEST_F(FlashClientTest, CloseRemovesTheFileTheSemaphoreTheQueueAndTheChild)
{
    ASSERT_EQ(OpenWith("say START PLAYBACK\\n\n"), 1);
    ASSERT_TRUE(listener.WaitFor("OnPlaybackStarted"));
    const std::string path = client.GetFrameFilePath();
    // The set itself, not its key: another test process may draw the freed key.
    const int semId = semget(client.GetSemaphoreKey(), 0, 0);
    ASSERT_NE(semId, -1);
    const std::string queue = "/" + client.GetQueueName();
    const pid_t pid = folder.Pid();
    EXPECT_EQ(pid, client.GetPlayerPid());
    // mq_open wants the queue name with a leading slash.
    const mqd_t open = mq_open(queue.c_str(), O_RDONLY);
    EXPECT_NE(open, (mqd_t)-1) << "the queue exists while the client is open";
    if (open != (mqd_t)-1)
        mq_close(open);

    // (How long the close takes is a figure of bench/host_bench startup.)
    FlashClose(&client);
    EXPECT_EQ(folder.Record("exit"), "stop");
    EXPECT_EQ(folder.Commands(), "STOP\n");

    struct stat info;
    EXPECT_EQ(stat(path.c_str(), &info), -1);
    // A removed set fails semctl with EINVAL or EIDRM.
    EXPECT_EQ(semctl(semId, 0, GETVAL), -1);
    EXPECT_TRUE(errno == EINVAL || errno == EIDRM) << errno;
    EXPECT_EQ(mq_open(queue.c_str(), O_RDONLY), (mqd_t)-1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_TRUE(standin::ProcessGone(pid)) << "the child was reaped";
    EXPECT_EQ(client.GetPlayerPid(), -1);
    EXPECT_EQ(FlashGetImage(&client), nullptr);
}

TEST_F(FlashClientTest, CloseWithNoPlaybackCountedWritesNothingAndEndsTheInput)
{
    ASSERT_EQ(OpenWith(""), 1);
    ASSERT_TRUE(folder.WaitForMark("script-done"));
    const pid_t pid = folder.Pid();
    client.Close();
    // With no playback counted, no STOP is sent, and the player sees its input end.
    EXPECT_EQ(folder.Commands(), "");
    EXPECT_EQ(folder.Record("exit"), "eof");
    EXPECT_TRUE(standin::ProcessGone(pid));
}

TEST_F(FlashClientTest, APlayerThatIgnoresEverythingIsKilledAndReaped)
{
    ASSERT_EQ(OpenWith("onstop ignore\noneof ignore\nonint ignore\n"
                       "say START PLAYBACK\\n\nsay START PLAYBACK\\n\n"),
              1);
    ASSERT_TRUE(listener.WaitForCount(2));
    const pid_t pid = folder.Pid();
    client.Close();
    EXPECT_EQ(folder.Commands(), "STOP\nSTOP\n");
    long long first = 0, second = 0;
    std::string stop1, stop2;
    // Each record entry is a millisecond time followed by the line's text.
    std::istringstream(folder.Record("lines")) >> first >> stop1 >> second >> stop2;
    EXPECT_EQ(stop2, "STOP");
    EXPECT_GE(second - first, 150) << "STOP lines go 200 ms apart while the player lives";
    EXPECT_EQ(folder.Record("signals"), "INT ignored\n");
    // No exit record: SIGKILL cannot be caught.
    EXPECT_FALSE(folder.HasRecord("exit")) << "killed";
    EXPECT_TRUE(standin::ProcessGone(pid));
}

TEST_F(FlashClientTest, APlayerThatEndsOnInterruptIsNotKilled)
{
    ASSERT_EQ(OpenWith("onstop ignore\noneof ignore\nsay START PLAYBACK\\n\n"), 1);
    ASSERT_TRUE(listener.WaitFor("OnPlaybackStarted"));
    const pid_t pid = folder.Pid();
    client.Close();
    // SIGINT ends this player, so no kill follows.
    EXPECT_EQ(folder.Record("exit"), "sigint");
    EXPECT_TRUE(standin::ProcessGone(pid));
}

TEST_F(FlashClientTest, ClosingTwicePrintsTheLockFailureAndDoesNothingElse)
{
    ASSERT_EQ(OpenWith(""), 1);
    client.Close();
    testing::internal::CaptureStdout();
    // After the first Close the semaphore is gone, so the second Close fails to lock.
    client.Close();
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(output.rfind("Semaphore lock failed. Reason: ", 0), 0u) << output;
    // The failure is printed once and nothing else is printed.
    EXPECT_EQ(output.find("Semaphore", 1), std::string::npos) << output;
}

TEST_F(FlashClientTest, AClosedClientOpensAgainWithAFreshQueue)
{
    ASSERT_EQ(OpenWith("say START PLAYBACK\\n\n"), 1);
    ASSERT_TRUE(listener.WaitFor("OnPlaybackStarted"));
    const std::string firstQueue = client.GetQueueName();
    client.Close();
    Folder second;
    second.Script("say START PLAYBACK\\n\nframe 33\n");
    client.SetWorkingPath(second.Path().c_str());
    ASSERT_EQ(client.Open("x"), 1);
    // Each Open creates a new queue name.
    EXPECT_NE(client.GetQueueName(), firstQueue);
    ASSERT_TRUE(second.WaitForMark("script-done"));
    // The frame signal and the event line travel apart: the close sends its
    // STOP only for a playback the event thread has counted.
    ASSERT_TRUE(standin::WaitUntil([&] { return listener.Count("OnPlaybackStarted") == 2; }));
    EXPECT_EQ(second.Record("attach"), "sem=ok mm=ok queue=ok");
    EXPECT_TRUE(client.FlashUpdate(2000000));
    EXPECT_EQ(listener.Frames(), 1);
    client.Close();
    // (An earlier update of this process may make this one send a ping.)
    std::string commands = second.Commands();
    if (commands.rfind("PING\n", 0) == 0)
        commands.erase(0, 5);
    EXPECT_EQ(commands, "STOP\n");
}

TEST_F(FlashClientTest, TwoClientsAtOnceUseTheirOwnQueuesFilesAndSemaphores)
{
    Folder other;
    ASSERT_EQ(OpenWith(""), 1);
    FlashClient second;
    other.Script("");
    second.SetWorkingPath(other.Path().c_str());
    ASSERT_EQ(second.Open("y"), 1);
    EXPECT_NE(second.GetQueueName(), client.GetQueueName());
    EXPECT_NE(second.GetFrameFilePath(), client.GetFrameFilePath());
    // Each client has its own semaphore key, as well as its own queue and file.
    EXPECT_NE(second.GetSemaphoreKey(), client.GetSemaphoreKey());
    second.Close();
    EXPECT_TRUE(client.IsOpen());
}

} // namespace
