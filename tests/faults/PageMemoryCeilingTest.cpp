// SPDX-License-Identifier: LGPL-2.1-or-later
// A page that allocates without end under the real player with its engine:
// above the memory ceiling its engine process is ended and the playback ends
// with the player's reason, instead of the page taking the machine's memory.
#include "ChannelRemains.h"
#include "ClientRunDirectory.h"
#include "FlashClient.h"
#include "FrameHost.h"
#include "LocalHttpServer.h"
#include "PageProcesses.h"
#include "PlayerHost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <signal.h>
#include <string>

namespace {

// Keeps 8 MiB blocks, written so that they are resident, up to about
// 700 MiB, and then holds them: without a ceiling the page stays alive.
const char* kGreedyPage = "<html><body><script>"
                          "var kept = [];"
                          "function grow() {"
                          "  if (kept.length >= 88) return;"
                          "  kept.push(new Float64Array(1 << 20).fill(kept.length + 1));"
                          "  setTimeout(grow, 20);"
                          "}"
                          "grow();"
                          "</script></body></html>";

constexpr const char* kCeilingMiB = "256";

class PageMemoryCeilingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("KESTU_TEST_PROPERTIES", "renderBrowser=1", 1);
        setenv("KESTU_PAGE_MEMORY_LIMIT_MB", kCeilingMiB, 1);
    }
    void TearDown() override
    {
        unsetenv("KESTU_TEST_PROPERTIES");
        unsetenv("KESTU_PAGE_MEMORY_LIMIT_MB");
    }

    ClientRunDirectory run{true};
};

TEST_F(PageMemoryCeilingTest, APageAboveTheCeilingIsEndedAndThePlaybackEndsWithTheReason)
{
    LocalHttpServer server;
    server.Route("/greedy.html", {200, "text/html", kGreedyPage});
    FrameHost host(run.Path());
    ASSERT_TRUE(host.Open({{"src", server.Url("/greedy.html")}}));
    const pid_t player = host.Client()->GetPlayerPid();
    ASSERT_TRUE(WaitUntil([&] { return !PageProcessesOf(player).empty(); }, kFaultPatience));
    const std::vector<pid_t> pages = PageProcessesOf(player);

    EXPECT_TRUE(host.Listener().WaitFor("OnPlaybackEnded", kFaultPatience));
    std::string reason;
    EXPECT_TRUE(run.Diagnostics().WaitFor(
        [](const std::string& line) { return line.rfind("the page's engine process held ", 0) == 0; },
        kFaultPatience, &reason))
        << "the player said: " << ::testing::PrintToString(run.Diagnostics().Lines());
    EXPECT_NE(reason.find("above the ceiling of 256 MiB"), std::string::npos) << reason;
    EXPECT_TRUE(WaitUntil([&] { return ProcessEnded(player); }, kFaultPatience)) << "the player ends by itself";
    for (pid_t page : pages)
        EXPECT_TRUE(WaitUntil([&] { return kill(page, 0) != 0; }, kFaultPatience)) << "page process " << page;

    // Everything the player wrote comes before a line written after it ended.
    std::ofstream(run.Path() + "/stderr") << "sentinel" << std::endl;
    ASSERT_TRUE(run.Diagnostics().WaitForLine("sentinel", kFaultPatience));
    for (const std::string& line : run.Diagnostics().Lines())
        EXPECT_EQ(line.find("loading the page again"), std::string::npos) << "an ended playback loads nothing";
}

} // namespace
