// SPDX-License-Identifier: LGPL-2.1-or-later
// The player's arguments and environment, as the client builds them before
// it forks: no process is started here.

#include "PlayerLaunch.h"

#include "FrameBuffer.h"
#include "StandinHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// Its four values come back as the sem, mm, ms and ipc_name arguments, in that order, right after
// the program.
const PlayerChannel kChannel{1234, "/tmp/ks-mm-1-2.img", 10486785, "ks-1-2-3"};

// The host environment is passed as a nullptr-terminated array of C strings borrowed from host,
// which stays alive until the call returns.
PlayerLaunch Launch(const ParamPairs& pairs, bool compositing, Strings host)
{
    std::vector<const char*> environment;
    for (const std::string& entry : host)
        environment.push_back(entry.c_str());
    environment.push_back(nullptr);
    return MakePlayerLaunch(kChannel, pairs, compositing, environment.data());
}

struct LaunchCase {
    const char* name;
    ParamPairs pairs;
    bool compositing;
    Strings hostEnvironment;
    Strings arguments;   // after the program and the channel's four
    Strings environment; // in order
};

TEST(PlayerLaunch, ArgumentsAndEnvironmentFollowTheHostsPairsAndItsEnvironment)
{
    const std::string preload = std::string("LD_PRELOAD=./") + standin::kPreloadName;
    const std::string libraryPath = std::string("LD_LIBRARY_PATH=") + standin::kEngineDir;
    const std::string layout = std::string(kFrameLayoutVariable) + "=" + standin::kLayoutName;
    // Host entries for LD_PRELOAD, LD_LIBRARY_PATH, the layout variable and a stale
    // KESTU_PRIVATE_PARAMS are dropped. Other entries, even LD_PRELOADX, stay in front and the
    // client's own entries follow. With compositing, the host's preload stays and no preload is
    // added. A ks-cookie pair leaves the arguments for the encoded private-params variable, and
    // the other pairs keep their order.
    const LaunchCase cases[] = {
        {"nothing from the host", {}, false, {}, {}, {preload, libraryPath, layout}},
        {"the host's variables stay, the client's are replaced",
         {{"src", "x"}},
         false,
         {"HOME=/h", "LD_PRELOAD=/evil.so", "LD_LIBRARY_PATH=/l", std::string(kFrameLayoutVariable) + "=32",
          "KESTU_PRIVATE_PARAMS=stale", "LD_PRELOADX=kept"},
         {"src=x"},
         {"HOME=/h", "LD_PRELOADX=kept", preload, libraryPath, layout}},
        {"compositing keeps the host's preload and adds none",
         {},
         true,
         {"LD_PRELOAD=/host.so"},
         {},
         {"LD_PRELOAD=/host.so", libraryPath, layout}},
        {"a secret goes in the environment, the rest in order",
         {{"B", "2"}, {"ks-cookie", "a=b"}, {"a", "1"}},
         false,
         {},
         {"B=2", "a=1"},
         {preload, libraryPath, layout, std::string(kPrivateParamsVariable) + "=" + EncodePrivateParams({{"ks-cookie", "a=b"}})}},
    };
    for (const LaunchCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case checks the program path, the full argument list and the exact order of the
        // environment.
        const PlayerLaunch launch = Launch(c.pairs, c.compositing, c.hostEnvironment);
        const std::string program = std::string("./") + standin::kProgramName;
        EXPECT_EQ(launch.program, program);
        Strings expected = {program, "sem=1234", "mm=/tmp/ks-mm-1-2.img", "ms=10486785", "ipc_name=ks-1-2-3"};
        expected.insert(expected.end(), c.arguments.begin(), c.arguments.end());
        EXPECT_EQ(launch.arguments, expected);
        EXPECT_EQ(launch.environment, c.environment);
    }
}

} // namespace
