// SPDX-License-Identifier: LGPL-2.1-or-later
#include "RecordingPlayer.h"
#include "ScriptHostTest.h"

#include <chrono>
#include <thread>

namespace {

// There is no player here; each test places its expiry passes by hand with ExpireTimers.
class Timers : public ScriptHostTest {
protected:
    // Runs expiry passes until the script condition holds; false when it
    // still does not after a generous deadline.
    bool PassUntil(const std::string& condition)
    {
        // A pass runs every 5 ms or so, and the condition is checked after each pass, so true
        // means a pass has run the timer.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            host.ExpireTimers();
            if (Eval(condition) == "true")
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
};

TEST_F(Timers, IdsCountFromOneAcrossTimeoutsAndIntervals)
{
    // Timeouts and intervals draw ids from one counter that starts at 1; a timeout with no delay
    // argument still takes the next id.
    EXPECT_EQ(Eval("[setTimeout(function(){}, 10), setInterval(function(){}, 10), setTimeout(function(){})].join()"),
              "1,2,3");
}

TEST_F(Timers, ZeroDelayRunsInTheNextPassNeverInsideTheCall)
{
    // runs is read in the same evaluation that set the timer, so 0 shows the callback did not run
    // inside setTimeout.
    EXPECT_EQ(Eval("var runs = 0; setTimeout(function () { runs++; }, 0); runs"), "0");
    host.ExpireTimers();
    EXPECT_EQ(Eval("runs"), "1");
    host.ExpireTimers();
    host.ExpireTimers();
    EXPECT_EQ(Eval("runs"), "1") << "a timeout runs once";
}

TEST_F(Timers, DelayedTimeoutRunsOnceAfterItIsDue)
{
    Eval("var runs = 0; setTimeout(function () { runs++; }, 50);");
    EXPECT_TRUE(PassUntil("runs == 1"));
    // PassUntil stops at the first pass that ran the timer; one more pass must not run it again.
    host.ExpireTimers();
    EXPECT_EQ(Eval("runs"), "1");
}

// A pass that runs a timer set after it (the sentinel) does not run a timer
// that is not yet due; once due, it has waited at least its delay.
TEST_F(Timers, ADelayedTimerNeverRunsEarly)
{
    Eval("var waited = -1, sentinel = false, setAt = Date.now();"
         "setTimeout(function () { waited = Date.now() - setAt; }, 300);"
         "setTimeout(function () { sentinel = true; }, 0);");
    // sentinel, due at once, shows that a pass did run; waited staying -1 shows that the same pass
    // skipped the 300 ms timer.
    host.ExpireTimers();
    ASSERT_EQ(Eval("sentinel"), "true");
    EXPECT_EQ(Eval("waited"), "-1");
    ASSERT_TRUE(PassUntil("waited >= 0"));
    EXPECT_GE(std::stoi(Eval("waited")), 300);
}

TEST_F(Timers, ShortIntervalRunsOncePerPassUntilCleared)
{
    // A zero-delay interval runs once per pass, not over and over within one: three passes give
    // three ticks. clearTimeout stops an interval too.
    Eval("var ticks = 0; var id = setInterval(function () { ticks++; }, 0);");
    host.ExpireTimers();
    host.ExpireTimers();
    host.ExpireTimers();
    EXPECT_EQ(Eval("ticks"), "3");
    Eval("clearTimeout(id)");
    host.ExpireTimers();
    EXPECT_EQ(Eval("ticks"), "3");
}

TEST_F(Timers, EveryCancelNameCancelsEveryKind)
{
    for (const char* cancel : {"cancelTimeout", "cancelTimer", "clearTimeout", "cancelInterval", "clearInterval"}) {
        // ran is reset each round, and both timers are cancelled in the same evaluation that made
        // them, before any pass.
        Eval(std::string("var ran = false; ") + cancel + "(setInterval(function () { ran = true; }, 0)); " + cancel +
             "(setTimeout(function () { ran = true; }, 0));");
        host.ExpireTimers();
        EXPECT_EQ(Eval("ran"), "false") << cancel;
    }
    // Cancelling an unknown id, or calling with no id at all, returns undefined instead of
    // throwing.
    EXPECT_EQ(Eval("String(cancelTimer(99999)) + String(cancelTimer())"), "undefinedundefined");
}

TEST_F(Timers, DueCallbacksRunInCreationOrderWhateverTheirDueTimes)
{
    // late is made first, with 30 ms, and early second, with 0. After 40 ms both are due, and the
    // pass runs them in creation order, so late comes first.
    Eval("var order = []; setTimeout(function () { order.push('late'); }, 30);"
         "setTimeout(function () { order.push('early'); }, 0);");
    const auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(40);
    while (std::chrono::steady_clock::now() < due)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    host.ExpireTimers();
    EXPECT_EQ(Eval("order.join()"), "late,early");
}

TEST_F(Timers, AnExceptionKeepsAnIntervalArmedAndOthersRunning)
{
    Eval("var n = 0, other = 0; setInterval(function () { n++; throw new Error('x'); }, 0);"
         "setInterval(function () { other++; }, 0);");
    host.ExpireTimers();
    host.ExpireTimers();
    // After two passes both counts are 2: the throw neither disarms the throwing interval nor
    // stops the other interval in the same pass.
    EXPECT_EQ(Eval("n + ',' + other"), "2,2");
}

TEST_F(Timers, TimersMadeOrCancelledByACallback)
{
    // Ids: the first timeout is 1, the one-shot 2, the interval 3, and the child 4. Timer 1 clears
    // 2 and 3 during the pass; the one-shot still runs in that pass, the interval does not, and
    // the child waits for the next pass.
    Eval("var log = [];"
         "setTimeout(function () { log.push('a'); setTimeout(function () { log.push('child'); }, 0);"
         "                         clearTimeout(2); clearTimeout(3); }, 0);"
         "setTimeout(function () { log.push('one-shot still runs'); }, 0);"
         "setInterval(function () { log.push('cancelled interval'); }, 0);");
    host.ExpireTimers();
    EXPECT_EQ(Eval("log.join()"), "a,one-shot still runs");
    host.ExpireTimers();
    EXPECT_EQ(Eval("log.join()"), "a,one-shot still runs,child");
}

TEST_F(Timers, CallbackSeesTheObjectItWasSetThroughAndNoArguments)
{
    // The extra argument after the delay is not passed on: the callback gets zero arguments, with
    // this bound to the global object.
    Eval("var seen; setTimeout(function () { seen = (this === globalThis) + ':' + arguments.length; }, 0, 'extra');");
    host.ExpireTimers();
    EXPECT_EQ(Eval("seen"), "true:0");
}

TEST_F(Timers, ANonFunctionSetsNoTimer)
{
    // A string is not run as code; setTimeout returns 0, and the next real timer still gets id 1.
    EXPECT_EQ(Eval("setTimeout('ran = true', 0)"), "0");
    host.ExpireTimers();
    EXPECT_EQ(Eval("typeof ran"), "undefined");
    EXPECT_EQ(Eval("setTimeout(function(){}, 0)"), "1") << "no id was spent";
}

TEST_F(Timers, PendingTimersDoNotOutliveTheContext)
{
    RecordingPlayer player;
    host.SetPlayer(&player);
    Eval("setInterval(function () { kestu.notifyPlaybackPaused(); }, 0); setTimeout(function () {}, 100000);");
    host.ExpireTimers();
    ASSERT_EQ(player.calls, std::vector<std::string>{"PlaybackPaused"}) << "the interval reaches the player";
    // After DeInit a pass reaches nothing, so the due interval does not call the player again.
    host.DeInit();
    host.ExpireTimers();
    EXPECT_EQ(player.calls, std::vector<std::string>{"PlaybackPaused"});
    // Detached before player, a local, is destroyed.
    host.SetPlayer(nullptr);
}

} // namespace
