// SPDX-License-Identifier: LGPL-2.1-or-later
// The host killed under its player: the player ends with its input, and the
// next client removes what the dead host left, sparing a live host's files.
#include "ChannelRemains.h"
#include "ClientRunDirectory.h"
#include "FlashClient.h"
#include "LaterClient.h"
#include "PlayerHost.h"
#include "HostListeners.h"

#include <gtest/gtest.h>

#include <csignal>
#include <mqueue.h>
#include <cstdio>
#include <sstream>
#include <sys/prctl.h>
#include <sys/sem.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A host process (fault_doomed_host) that has opened a player.
class DoomedHost {
public:
    explicit DoomedHost(const std::string& runDirectory)
    {
        int output[2];
        if (pipe2(output, O_CLOEXEC) != 0)
            return;
        pid = fork();
        if (pid == 0) {
            dup2(output[1], STDOUT_FILENO);
            execl(KESTU_DOOMED_HOST, KESTU_DOOMED_HOST, runDirectory.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(output[1]);
        FILE* said = fdopen(output[0], "r");
        char line[1024] = {};
        if (said && std::fgets(line, sizeof line, said)) {
            std::istringstream words(line);
            std::string opened;
            words >> opened >> channel.player >> channel.frameFile >> channel.semaphoreId >> channel.queueName;
        }
        if (said)
            std::fclose(said);
    }

    ~DoomedHost() { Kill(); }

    void Kill()
    {
        if (pid <= 0)
            return;
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }

    ClientChannel channel;

private:
    pid_t pid = -1;
};

bool Reaped(pid_t pid)
{
    return waitpid(pid, nullptr, WNOHANG) == pid;
}

TEST(HostKilled, ThePlayerEndsAndTheNextClientRemovesTheDeadHostsFilesOnly)
{
    // The dead host's player comes to this process to be reaped.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    ClientRunDirectory run;
    DoomedHost doomed(run.Path());
    ASSERT_GT(doomed.channel.player, 0) << "the doomed host opened its player";
    const ClientChannel dead = doomed.channel;
    EXPECT_TRUE(FrameFileExists(dead.frameFile));
    EXPECT_TRUE(QueueExists(dead.queueName));

    RecordingListener liveListener;
    FlashClient* live = FlashCreate(0);
    FlashSetCallback(live, &liveListener);
    FlashSetWorkingPath(live, run.Path().c_str());
    const char* names[] = {"src"};
    const char* values[] = {"about:blank"};
    ASSERT_EQ(FlashOpen(live, 1, names, values), 1);
    EXPECT_TRUE(liveListener.WaitFor("OnPlaybackStarted", kFaultPatience));
    const ClientChannel alive = ChannelOf(live);

    doomed.Kill();
    EXPECT_TRUE(WaitUntil([&] { return Reaped(dead.player); }, kFaultPatience)) << "the player ends with its input";

    const ChildOutcome later = OpenAndCloseAClientThatSeesTheQueues();
    EXPECT_NE(later, ChildOutcome::Failed);
    EXPECT_FALSE(FrameFileExists(dead.frameFile));
    if (later == ChildOutcome::Done) {
        EXPECT_FALSE(QueueExists(dead.queueName));
    }
    mq_unlink(("/" + dead.queueName).c_str());
    EXPECT_TRUE(FrameFileExists(alive.frameFile)) << "a live host's file stays";
    EXPECT_TRUE(QueueExists(alive.queueName));
    EXPECT_EQ(liveListener.Count("OnPlaybackEnded"), 0) << "the live host plays on";

    FlashClose(live);
    EXPECT_EQ(Remains(alive), std::vector<std::string>{});
    // A dead host's semaphore cannot be told from a live one's; it is left.
    semctl(dead.semaphoreId, 0, IPC_RMID);
    prctl(PR_SET_CHILD_SUBREAPER, 0);
}

} // namespace
