// SPDX-License-Identifier: LGPL-2.1-or-later
#include "RecordingPlayer.h"
#include "ScriptHostTest.h"

#include <functional>
#include <thread>

namespace {

// Replaces every kestu event handler with a recorder, so each test checks which raisers reached
// which handler, with which arguments and with which "this".
class Events : public ScriptHostTest {
protected:
    void SetUp() override
    {
        // The base setup runs first because the handlers below are installed through Eval in the
        // script context.
        ScriptHostTest::SetUp();
        // Every handler records its name, its arguments and whether "this"
        // was kestu.
        Eval(R"(
            var seen = [];
            ['onInit', 'onClose', 'onDocumentLoading', 'onDocumentLoaded', 'onNotifyUrl', 'onPlay', 'onPause',
             'onSkip', 'onBack', 'onBigSkip', 'onBigBack', 'onLeft', 'onRight', 'onUp', 'onDown', 'onEnter',
             'onSetVolume', 'onActivateExt'].forEach(function (name) {
                kestu[name] = function () {
                    seen.push(name + '(' + Array.prototype.slice.call(arguments).join() + ')' +
                              (this === kestu ? '' : ' wrong this'));
                };
            });)");
    }

    // Returns the recorded calls and clears them, so each check sees only the events raised since
    // the previous call.
    std::string Seen()
    {
        const std::string seen = Eval("seen.join(' ')");
        Eval("seen = []");
        return seen;
    }
};

TEST_F(Events, EachRaiserCallsItsHandlerWithItsArguments)
{
    // JSStep(true) and JSBack both end in onBack, so two raisers share one handler; JSVolume and
    // JSActivateExt pass their numbers through as arguments.
    const std::pair<std::function<void(BrowserWrapper&)>, const char*> cases[] = {
        {[](BrowserWrapper& h) { h.JSInitialize(); }, "onInit()"},
        {[](BrowserWrapper& h) { h.JSClose(); }, "onClose()"},
        {[](BrowserWrapper& h) { h.JSDocumentLoading(); }, "onDocumentLoading()"},
        {[](BrowserWrapper& h) { h.JSDocumentLoaded(); }, "onDocumentLoaded()"},
        {[](BrowserWrapper& h) { h.JSNotifyURL("http://a.test/v.js"); }, "onNotifyUrl(http://a.test/v.js)"},
        {[](BrowserWrapper& h) { h.JSPlay(); }, "onPlay()"},
        {[](BrowserWrapper& h) { h.JSPause(); }, "onPause()"},
        {[](BrowserWrapper& h) { h.JSStep(false); }, "onSkip()"},
        {[](BrowserWrapper& h) { h.JSStep(true); }, "onBack()"},
        {[](BrowserWrapper& h) { h.JSBigStep(false); }, "onBigSkip()"},
        {[](BrowserWrapper& h) { h.JSBigStep(true); }, "onBigBack()"},
        {[](BrowserWrapper& h) { h.JSLeft(); }, "onLeft()"},
        {[](BrowserWrapper& h) { h.JSRight(); }, "onRight()"},
        {[](BrowserWrapper& h) { h.JSUp(); }, "onUp()"},
        {[](BrowserWrapper& h) { h.JSDown(); }, "onDown()"},
        {[](BrowserWrapper& h) { h.JSEnter(); }, "onEnter()"},
        {[](BrowserWrapper& h) { h.JSBack(); }, "onBack()"},
        {[](BrowserWrapper& h) { h.JSVolume(-3); }, "onSetVolume(-3)"},
        {[](BrowserWrapper& h) { h.JSActivateExt(7); }, "onActivateExt(7)"},
    };
    // Seen() clears the record after each raiser, so every case must produce exactly its own
    // single entry.
    for (const auto& c : cases) {
        c.first(host);
        EXPECT_EQ(Seen(), c.second);
    }
}

// The volume lands in kestu.currentVolume before any handler is looked up, so deleting onSetVolume
// does not stop it being stored.
TEST_F(Events, VolumeIsStoredWithOrWithoutAHandler)
{
    host.JSVolume(40);
    EXPECT_EQ(Eval("kestu.currentVolume"), "40");
    Eval("delete kestu.onSetVolume");
    host.JSVolume(55);
    EXPECT_EQ(Eval("kestu.currentVolume"), "55");
}

TEST_F(Events, AThrowingHandlerDoesNotStopLaterEvents)
{
    // The handler counts before it throws, so a count of 2 proves the second play was still
    // delivered after the first threw.
    Eval("var plays = 0; kestu.onPlay = function () { plays++; throw new Error('broken'); }");
    host.JSPlay();
    host.JSPlay();
    EXPECT_EQ(Eval("plays"), "2");
    host.JSPause();
    // onPlay was replaced and no longer records, so only the pause appears.
    EXPECT_EQ(Seen(), "onPause()");
}

TEST_F(Events, MissingOrNonFunctionHandlersAreLeftAlone)
{
    // A missing handler, a string and a plain object are all skipped without any error reaching
    // the record.
    Eval("delete kestu.onPlay; kestu.onPause = 'not a function'; kestu.onSkip = {}");
    host.JSPlay();
    host.JSPause();
    host.JSStep(false);
    EXPECT_EQ(Seen(), "");
}

TEST_F(Events, HandlersOfAReplacedKestuAreUsed)
{
    // Handlers are looked up on whatever kestu holds when the event is raised, and that object is
    // passed as "this".
    Eval("var old = kestu; kestu = { onPlay: function () { seen.push('new ' + (this === kestu)); } }");
    host.JSPlay();
    EXPECT_EQ(Seen(), "new true");
}

TEST_F(Events, TextAnswerCallsTheNamedGlobalFunction)
{
    // The callback is looked up among the globals, not on kestu, so onlyOnKestu, a missing name
    // and a non-function are all ignored.
    Eval("function onText(text, confirmed) { seen.push(text + '/' + confirmed + '/' + (this === kestu)); }"
         "kestu.onlyOnKestu = function () { seen.push('wrong'); }; var notAFunction = 3;");
    host.JSActivateKeyboardCallback("onText", "hello world", true);
    host.JSActivateKeyboardCallback("onText", "", false);
    host.JSActivateKeyboardCallback("onlyOnKestu", "x", true);
    host.JSActivateKeyboardCallback("missing", "x", true);
    host.JSActivateKeyboardCallback("notAFunction", "x", true);
    // The empty text with false gives "/false/true", joined to the first entry by the space from
    // Seen().
    EXPECT_EQ(Seen(), "hello world/true/true /false/true");
}

TEST_F(Events, RewriteSrcCases)
{
    // When the handler is absent, returns an empty string, throws or is not a function, the source
    // is kept. Any other result is turned into text, so undefined gives "undefined" and 42 gives
    // "42".
    const std::pair<const char*, const char*> cases[] = {
        {"delete kestu.rewriteSrc", "http://clip/a"},
        {"kestu.rewriteSrc = function (s) { return s + '?hd'; }", "http://clip/a?hd"},
        {"kestu.rewriteSrc = function () { return ''; }", "http://clip/a"},
        {"kestu.rewriteSrc = function () {}", "undefined"},
        {"kestu.rewriteSrc = function () { return 42; }", "42"},
        {"kestu.rewriteSrc = function () { throw new Error('no'); }", "http://clip/a"},
        {"kestu.rewriteSrc = 'not a function'", "http://clip/a"},
    };
    // Each case replaces the rewriteSrc set by the one before it, so their order matters only for
    // the first case, which deletes it.
    for (const auto& c : cases) {
        Eval(c.first);
        EXPECT_EQ(host.RewriteSrc("http://clip/a"), c.second) << c.first;
    }
}

// A page call iterates the main loop, where the player's events and timer
// passes are dispatched: this player raises them from inside its page call.
class PlayerRaisingWhileItWaits : public RecordingPlayer {
public:
    explicit PlayerRaisingWhileItWaits(BrowserWrapper& host) : host(host) {}
    // Raises a pause, a timer pass, a URL notice and a text answer while the play handler is still
    // waiting on browser.execute.
    std::string RunInBrowser(const std::string&) override
    {
        host.JSPause();
        host.ExpireTimers();
        host.JSNotifyURL("http://a.test/late.png");
        host.JSActivateKeyboardCallback("onText", "typed", true);
        return "page";
    }

private:
    BrowserWrapper& host;
};

// The play handler finishes before anything that arrived during its page call, and those events
// then run in the order they were raised.
TEST_F(Events, WhatArrivesWhileAHandlerWaitsForThePageRunsAfterItInOrder)
{
    PlayerRaisingWhileItWaits player(host);
    host.SetPlayer(&player);
    Eval(R"(
        var order = [];
        kestu.onPlay = function () { order.push('play ' + browser.execute('x')); order.push('play ends'); };
        kestu.onPause = function () { order.push('pause'); };
        kestu.onNotifyUrl = function (url) { order.push(url); };
        function onText(text) { order.push(text); }
        setTimeout(function () { order.push('timer'); }, 0);)");
    host.JSPlay();
    EXPECT_EQ(Eval("order.join()"), "play page,play ends,pause,timer,http://a.test/late.png,typed");
    // Clears the host's player pointer before the local player is destroyed.
    host.SetPlayer(nullptr);
}

// With no script context set up, the raisers do nothing, RewriteSrc returns its input,
// GetIntKestuProp returns the given default and InitActions fails.
TEST(EventsWithoutContext, RaisersDoNothingBeforeInit)
{
    BrowserWrapper host;
    host.JSPlay();
    host.JSVolume(1);
    host.ExpireTimers();
    EXPECT_EQ(host.RewriteSrc("x"), "x");
    EXPECT_EQ(host.GetIntKestuProp("browserWidth", 9), 9);
    EXPECT_FALSE(host.InitActions("file:///nonexistent"));
}

// The script host belongs to the thread that made it: a timer pass run from
// another one ends the process, naming the member.
TEST(EventsDeathTest, ATimerPassFromAnotherThreadEndsTheProcess)
{
    // The "threadsafe" death-test style runs the test again in a new process, which suits a test
    // that starts a thread.
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    BrowserWrapper host;
    // The expected message names ExpireTimers as the member called from the wrong thread.
    EXPECT_DEATH(std::thread([&host] { host.ExpireTimers(); }).join(),
                 "ExpireTimers was called on a thread that does not own it");
}

} // namespace
