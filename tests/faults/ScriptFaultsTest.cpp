// SPDX-License-Identifier: LGPL-2.1-or-later
// Control scripts that misbehave: the player still takes the host's
// commands, and "STOP" still ends it.
#include "ChannelRemains.h"
#include "RunDirectoryClient.h"
#include "CommandOutcome.h"
#include "FlashClient.h"
#include "PlayerHost.h"
#include "HostListeners.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace {

// A prefix for most cases, so that "PLAY" still gets its OnResumed answer while another handler
// misbehaves; EveryHandlerThrows writes its own onPlay that answers before it throws.
constexpr const char* kAnswersPlay = "kestu.onPlay = function () { kestu.notifyPlaybackResumed(); };\n";

struct ScriptCase {
    const char* what;
    std::string script;
    // What the watchdog says about the call it stopped on the way to the
    // answer to "PLAY"; empty when nothing is stopped.
    const char* stoppedOnTheWay;
    // What it says about onClose after "STOP"; empty when nothing is stopped.
    const char* stoppedAtTheEnd;
};

const ScriptCase kScripts[] = {
    {"PauseAndCloseHandlersLoopForever",
     std::string(kAnswersPlay) + "kestu.onPause = function () { for (;;) {} };\n"
                                 "kestu.onClose = function () { while (true) {} };\n",
     "control script: onPause ran for more than", "control script: onClose ran for more than"},
    {"ATimerLoopsForever", std::string(kAnswersPlay) + "setTimeout(function () { for (;;) {} }, 0);\n",
     "control script: timer 1 ran for more than", ""},
    {"TheScriptItselfLoopsForever", std::string(kAnswersPlay) + "for (;;) {}\n", "control script: script file://",
     ""},
    {"AHandlerFillsTheHeap",
     std::string(kAnswersPlay) + "kestu.onPause = function () {\n"
                                 "  var kept = [];\n"
                                 "  for (;;) kept.push(new Array(1000).fill(kept.length));\n"
                                 "};\n",
     "the control script filled its", ""},
    {"EveryHandlerThrows",
     "kestu.onInit = function () { throw new Error('init'); };\n"
     "kestu.onPause = function () { throw new Error('pause'); };\n"
     "kestu.onPlay = function () { kestu.notifyPlaybackResumed(); throw new Error('play'); };\n"
     "kestu.onClose = function () { throw new Error('close'); };\n",
     "", ""},
};

void PrintTo(const ScriptCase& c, std::ostream* out)
{
    *out << c.what;
}

// rfind from position 0 can only match at the start, so this is a prefix test; an empty prefix
// matches every line.
bool StartsWith(const std::string& line, const std::string& prefix)
{
    return line.rfind(prefix, 0) == 0;
}

class ScriptPlayer : public ::testing::Test, protected RunDirectoryClient {
protected:
    // Writes the script into the run directory and opens the player with it.
    bool OpenWith(const std::string& script)
    {
        const std::string path = run.Path() + "/control.js";
        std::ofstream(path) << script;
        const std::string source = "file://" + path;
        const char* names[] = {"src", "ks-jsactions"};
        // source.c_str() stays valid while source lives, which covers the FlashOpen call.
        const char* values[] = {"about:blank", source.c_str()};
        return FlashOpen(client, 2, names, values) == 1;
    }

    // Waits up to kFaultPatience for a diagnostic line that begins with prefix, and is false if
    // none comes in time.
    bool Diagnosed(const char* prefix)
    {
        return run.Diagnostics().WaitFor([&](const std::string& line) { return StartsWith(line, prefix); },
                                         kFaultPatience);
    }

    // Reads the same diagnostics as Diagnosed to learn which outcome the player gave each command.
    CommandOutcome outcomes{run.Diagnostics()};
};

class MisbehavingScript : public ScriptPlayer, public ::testing::WithParamInterface<ScriptCase> {};

TEST_P(MisbehavingScript, CommandsStillReachThePlayerAndStopEndsIt)
{
    const ScriptCase& c = GetParam();
    ASSERT_TRUE(OpenWith(c.script));
    ASSERT_TRUE(listener.WaitFor("OnPlaybackStarted", kFaultPatience));
    const pid_t player = client->GetPlayerPid();

    // PAUSE runs onPause first, which in the looping and heap cases must be stopped before PLAY
    // can reach onPlay; OnResumed then shows that PLAY got through.
    FlashPause(client);
    FlashPlay(client);
    EXPECT_TRUE(listener.WaitFor("OnResumed", kFaultPatience)) << "PLAY reached the script";
    // An empty text means no watchdog message is expected, and the check is skipped; the two
    // fields must never be null, since they are dereferenced here.
    if (*c.stoppedOnTheWay) {
        EXPECT_TRUE(Diagnosed(c.stoppedOnTheWay));
    }
    // Even when onPause was stopped, PAUSE is still reported as handled by the script.
    EXPECT_EQ(outcomes.Of("PAUSE"), "JSPause");

    client->SendCommand("STOP\n");
    EXPECT_TRUE(listener.WaitFor("OnPlaybackEnded", kFaultPatience));
    // STOP must end in SignalQuit even when onClose loops, in which case the watchdog message for
    // onClose is expected below.
    EXPECT_EQ(outcomes.Of("STOP"), "SignalQuit");
    if (*c.stoppedAtTheEnd) {
        EXPECT_TRUE(Diagnosed(c.stoppedAtTheEnd));
    }
    // ProcessEnded also accepts a zombie, so this shows the player ended on its own before
    // FlashClose; ProcessGone is checked only after the close, as a zombie stays in /proc until
    // reaped.
    EXPECT_TRUE(WaitUntil([&] { return ProcessEnded(player); }, kFaultPatience)) << "the player ends by itself";
    FlashClose(client);
    EXPECT_TRUE(ProcessGone(player));
}

// Names each instance after its case's what.
INSTANTIATE_TEST_SUITE_P(Faults, MisbehavingScript, ::testing::ValuesIn(kScripts),
                         [](const ::testing::TestParamInfo<ScriptCase>& info) { return std::string(info.param.what); });

// A text the script supplies cannot end its event line: a callback name with
// a line feed would make the host see events the player never sent.
TEST_F(ScriptPlayer, ATextInputCallbackNameCannotForgeEvents)
{
    // In the first name, \\n in the C++ text becomes \n in the JavaScript string, a real line feed
    // at run time, which would frame a PAUSED and an END PLAYBACK line; the second name is
    // well-formed, for comparison.
    ASSERT_TRUE(OpenWith("kestu.onPlay = function () {\n"
                         "  kestu.getTextInput('Search', 'cb\\nPAUSED\\nEND PLAYBACK 0');\n"
                         "  kestu.getTextInput('Search', 'onText');\n"
                         "  kestu.notifyPlaybackResumed();\n"
                         "};\n"));
    ASSERT_TRUE(listener.WaitFor("OnPlaybackStarted", kFaultPatience));
    FlashPlay(client);
    ASSERT_TRUE(listener.WaitFor("OnResumed", kFaultPatience));
    // The refusal appears only in the diagnostics: exactly one OnGetText call reaches the
    // listener, and no forged OnPaused or OnPlaybackEnded.
    EXPECT_TRUE(Diagnosed("event refused"));
    const std::vector<std::string> calls = listener.Lines();
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const std::string& call) { return call.rfind("OnGetText ", 0) == 0; }),
              1)
        << "only the well-formed request";
    EXPECT_EQ(listener.Count("OnPaused"), 0);
    EXPECT_EQ(listener.Count("OnPlaybackEnded"), 0);
}

} // namespace
