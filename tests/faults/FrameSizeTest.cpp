// SPDX-License-Identifier: LGPL-2.1-or-later
// A control script asks for a picture larger than the frame buffer: the
// player refuses it, tells the script (notifyConfigChange answers false) and
// the host never sees it, through the real client and player together (each
// side alone is tested in tests/client and tests/player).
#include "ChannelRemains.h"
#include "ClientRunDirectory.h"
#include "FlashClient.h"
#include "FrameBuffer.h"
#include "HostListeners.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

TEST(FrameSize, ASizeThatDoesNotFitNeverReachesTheHost)
{
    ClientRunDirectory run;
    RecordingListener listener;
    FlashClient* client = FlashCreate(0);
    FlashSetCallback(client, &listener);
    FlashSetWorkingPath(client, run.Path().c_str());
    const std::string script = run.Path() + "/control.js";
    std::ofstream(script) << "kestu.enableLog(true);\n"
                             "kestu.onPlay = function () {\n"
                             "  kestu.log('answers ' + [kestu.notifyConfigChange(4000, 4000),\n"
                             "                          kestu.notifyConfigChange(-640, 360),\n"
                             "                          kestu.notifyConfigChange(800, 600)]);\n"
                             "};\n";
    const std::string source = "file://" + script;
    const char* names[] = {"src", "ks-jsactions"};
    const char* values[] = {"about:blank", source.c_str()};
    ASSERT_EQ(FlashOpen(client, 2, names, values), 1);
    ASSERT_TRUE(listener.WaitFor("OnPlaybackStarted", kFaultPatience));

    FlashPlay(client);
    ASSERT_TRUE(listener.WaitFor("OnConfigChange 800 600", kFaultPatience));
    EXPECT_TRUE(run.Diagnostics().WaitForLine("CONFIG 4000 4000 refused: it does not fit the frame buffer",
                                              kFaultPatience));
    EXPECT_TRUE(run.Diagnostics().WaitFor(
        [](const std::string& line) { return line.find(") answers false,false,true") != std::string::npos; },
        kFaultPatience));
    for (const std::string& call : listener.Lines()) {
        EXPECT_NE(call, "OnConfigChange 4000 4000");
        EXPECT_NE(call, "OnConfigChange -640 360");
    }
    EXPECT_EQ(FlashGetWidth(client), 800);
    EXPECT_EQ(FlashGetHeight(client), 600);
    EXPECT_LE(static_cast<size_t>(FlashGetPitch(client)) * FlashGetHeight(client), kFramePixelSpace);
    FlashClose(client);
}

} // namespace
