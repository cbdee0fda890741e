// SPDX-License-Identifier: LGPL-2.1-or-later
// The page's process writes the video's frame rings into a folder the
// player reads, and a page that took over its process may write anything
// there. Whatever it does, the player keeps answering its host, keeps
// sending pictures (the ring's or, once the ring is dropped, the page's own)
// and ends cleanly when told to. (Here the writer is the real page process,
// which dies of its own truncated ring; the reader's side of a ring that
// shrinks under a writer that lives on is shown by the ring's own tests.)
#include "ChannelRemains.h"
#include "ClipFrames.h"
#include "ClipSite.h"
#include "ClientRunDirectory.h"
#include "CommandOutcome.h"
#include "FlashClient.h"
#include "FrameHost.h"
#include "PlayerHost.h"
#include "PlayersRing.h"
#include "VideoTapRing.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/futex.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <thread>

namespace {

const char* kVideoPage = R"HTML(<html><body style="margin:0;background:black">
<video src="moving.webm" autoplay muted loop
  style="position:absolute;left:0;top:0;width:640px;height:360px"></video>
</body></html>)HTML";

// The ring the player reads, mapped for writing, and the folder it lay in.
struct PlayersRing {
    std::string folder;
    int file = -1;
    uint8_t* bytes = nullptr;
    size_t length = 0;

    explicit PlayersRing(pid_t player)
    {
        file = OpenPlayersRing(player, &folder);
        struct stat about {};
        if (file >= 0 && fstat(file, &about) == 0) {
            length = static_cast<size_t>(about.st_size);
            void* mapped = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);
            bytes = mapped == MAP_FAILED ? nullptr : static_cast<uint8_t*>(mapped);
        }
    }
    ~PlayersRing()
    {
        if (bytes)
            munmap(bytes, length);
        if (file >= 0)
            close(file);
    }
    videotap::RingHeader* Header() { return reinterpret_cast<videotap::RingHeader*>(bytes); }
};

// A loop of the writer's, run on a thread of the test for a while.
void ForAWhile(const std::function<void()>& step)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < end)
        for (int i = 0; i < 1000; ++i)
            step();
}

// Distinct pictures keep reaching the host.
bool PicturesKeepComing(FrameHost& host)
{
    std::set<uint64_t> seen;
    return host.WaitForFrame(
        [&](const HostFrame& frame) {
            seen.insert(AreaHash(frame, 0, 0, frame.width, frame.height));
            return seen.size() >= 5;
        },
        kFramePatience);
}

TEST(HostileRingWriter, ThePlayerAnswersAndShowsPicturesWhateverTheRingsWriterDoes)
{
    ClientRunDirectory run(true);
    CommandOutcome outcomes(run.Diagnostics());
    ClipSite site;
    FrameHost host(run.Path());
    ASSERT_TRUE(site.Serving() && host.Open(site.PlayerParameters(kVideoPage, kReportUnpainted)));
    ASSERT_TRUE(host.WaitForCall("OnPlayTime 55", kFramePatience)) << "the video is tapped";
    const pid_t player = host.Client()->GetPlayerPid();
    PlayersRing ring(player);
    ASSERT_NE(ring.bytes, nullptr) << "the player's ring";
    ASSERT_FALSE(ring.folder.empty());

    std::mt19937 random(11);
    const struct {
        const char* what;
        std::function<void()> act;
    } misdeeds[] = {
        {"grows the ring", [&] { ASSERT_EQ(ftruncate(ring.file, ring.length * 2), 0); }},
        {"writes random headers and slot sizes",
         [&] {
             ForAWhile([&] {
                 const size_t at = 64 + random() % (64 * 1024);
                 ring.bytes[at] = static_cast<uint8_t>(random());
             });
         }},
        {"flips the newest frame's number",
         [&] { ForAWhile([&] { ring.Header()->latest.fetch_add(1, std::memory_order_relaxed); }); }},
        {"wakes the futex in a loop",
         [&] {
             ForAWhile([&] {
                 syscall(SYS_futex, reinterpret_cast<uint32_t*>(&ring.Header()->frameSignal), FUTEX_WAKE, INT32_MAX, nullptr,
                         nullptr, 0);
             });
         }},
        {"plants a FIFO, a link, a folder and 10,000 files named like rings",
         [&] {
             const std::string prefix = ring.folder + "/ring-999999-";
             ASSERT_EQ(mkfifo((prefix + "fifo").c_str(), 0600), 0);
             ASSERT_EQ(symlink("/dev/zero", (prefix + "link").c_str()), 0);
             ASSERT_EQ(mkdir((prefix + "folder").c_str(), 0700), 0);
             for (int i = 0; i < 10000; ++i)
                 close(open((prefix + std::to_string(i)).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600));
         }},
        {"truncates the mapped ring", [&] { ASSERT_EQ(ftruncate(ring.file, 0), 0); }},
    };
    for (const auto& misdeed : misdeeds) {
        SCOPED_TRACE(misdeed.what);
        misdeed.act();
        FlashSetVolume(host.Client(), 50);
        EXPECT_NE(outcomes.Of("VOL 50"), "(not executed)") << "the player answers its host";
        EXPECT_TRUE(PicturesKeepComing(host));
        EXPECT_EQ(host.Listener().Count("OnPlaybackEnded"), 0);
    }

    host.Client()->SendCommand("STOP\n");
    EXPECT_TRUE(host.Listener().WaitFor("OnPlaybackEnded", kFramePatience));
    EXPECT_TRUE(WaitUntil([&] { return ProcessEnded(player); }, kFramePatience)) << "the player ends";
}

} // namespace
