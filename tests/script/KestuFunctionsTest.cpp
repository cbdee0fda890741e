// SPDX-License-Identifier: LGPL-2.1-or-later
#include "RecordingPlayer.h"
#include "ScriptHostTest.h"

namespace {

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

// Attaches a RecordingPlayer to the host, so each kestu function call can be checked as the line
// it records.
class KestuFunctions : public ScriptHostTest {
protected:
    void SetUp() override
    {
        ScriptHostTest::SetUp();
        // The host keeps the address of the fixture's own player, which lives as long as the test.
        host.SetPlayer(&player);
    }

    // Clears earlier calls first, so the result lists only the player calls made by this source.
    std::vector<std::string> Calls(const std::string& source)
    {
        player.calls.clear();
        Eval(source);
        return player.calls;
    }

    // Each call the script makes on the player is appended to calls as one line.
    RecordingPlayer player;
};

TEST_F(KestuFunctions, ReportsReachThePlayerWithConvertedArguments)
{
    // notifyPlaybackEnded becomes SignalQuit; 12.7 is cut to 12; the string '3600' is read as a
    // number; BROWSER_MODE gives 1; an empty string or a missing argument gives 0 for the flags.
    const std::pair<const char*, const char*> cases[] = {
        {"kestu.notifyPlaybackPaused()", "PlaybackPaused"},
        {"kestu.notifyPlaybackResumed()", "PlaybackResumed"},
        {"kestu.notifyPlaybackEnded()", "SignalQuit"},
        {"kestu.notifyCurrentProgress(-1)", "PlayerProgress -1"},
        {"kestu.notifyCurrentTime(12.7)", "PlayTime 12"},
        {"kestu.setDuration('3600')", "SetDuration 3600"},
        {"kestu.setMode(kestu.BROWSER_MODE)", "ModeChange 1"},
        {"kestu.setMode(2)", "ModeChange 2"},
        {"kestu.notifyConfigChange(640, 360)", "ConfigChange 640 360"},
        {"kestu.setCanPause(1)", "SetCanPause 1"},
        {"kestu.setCanSkip('')", "SetCanSkip 0"},
        {"kestu.setCanSetVolume()", "SetCanSetVolume 0"},
        {"kestu.setCookie('a=1')", "SetCookie a=1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Calls(c.first), std::vector<std::string>{c.second}) << c.first;
}

TEST_F(KestuFunctions, HostRequestLinesAreEncodedAndCut)
{
    const std::string longText(2000, 'x');
    // Text fields are percent-encoded as UTF-8 ('é' becomes %C3%A9, '/' becomes %2F) and empty
    // ones leave empty fields. 4294967295 becomes -1 for enableExt but stays 4294967295 for
    // disableExt. A notification title is cut to 1023 characters, while a long callback name is
    // kept whole.
    const std::pair<std::string, std::string> cases[] = {
        {"kestu.enableExt(7, 'a b', 'c')", "event EXTON 7 a%20b c"},
        {"kestu.enableExt(4294967295, '', '')", "event EXTON -1  "},
        {"kestu.disableExt(4294967295)", "event EXTOFF 4294967295"},
        {"kestu.showNotification('T\\u00e9', 'x/y', 5)", "event NOTIFY T%C3%A9 x%2Fy 5"},
        {"kestu.showNotification('" + longText + "', 'b', 1)", "event NOTIFY " + std::string(1023, 'x') + " b 1"},
        {"kestu.getTextInput('Search', 'onText')", "event GETTEXT Search onText"},
        {"kestu.getTextInput('a b', '" + longText + "')", "event GETTEXT a%20b " + longText},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Calls(c.first), std::vector<std::string>{c.second}) << c.first.substr(0, 60);
}

TEST_F(KestuFunctions, QueriesReturnThePlayersAnswers)
{
    // runInBrowser, FWRunInBrowser and browser.execute all reach the player's RunInBrowser.
    // setCookie records its call but gives the script undefined rather than the player's answer.
    const std::pair<const char*, const char*> cases[] = {
        {"kestu.getParam('width')", "1280"},
        {"kestu.getParam('absent')", ""},
        {"kestu.getCookie()", "a=1; "},
        {"kestu.getCurrentLocation()", "http://www.example.test/watch"},
        {"kestu.runInBrowser('navigator.userAgent')", "page:navigator.userAgent"},
        {"FWRunInBrowser('1')", "page:1"},
        {"browser.execute('2')", "page:2"},
        {"typeof kestu.setCookie('b=2')", "undefined"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Eval(c.first), c.second) << c.first;
}

TEST_F(KestuFunctions, WithoutAPlayerEverythingIsNeutral)
{
    host.SetPlayer(nullptr);
    // Reports are dropped, and each of the four queries gives an empty string, so the joined
    // result is only the three separators.
    EXPECT_EQ(Eval("kestu.notifyPlaybackPaused(); kestu.enableExt(1, 'a', 'b'); "
                   "[kestu.getParam('width'), kestu.getCookie(), kestu.runInBrowser('1'), kestu.getCurrentLocation()]"
                   ".join('|')"),
              "|||");
}

TEST_F(KestuFunctions, LogWritesOnlyWhileEnabled)
{
    CaptureStderr();
    // Logging starts off. A non-empty string such as 'no' turns it on, 0 turns it off again, and
    // both alert and kestu.log write only while it is on.
    Eval("alert('hidden'); kestu.enableLog('no'); alert('shown'); kestu.log('too'); kestu.enableLog(0); alert('x')");
    const std::string log = GetCapturedStderr();
    EXPECT_EQ(log.find("hidden"), std::string::npos);
    // Each logged line ends in ") " before its text, so these searches match only the written
    // messages.
    EXPECT_NE(log.find(") shown\n"), std::string::npos) << log;
    EXPECT_NE(log.find(") too\n"), std::string::npos) << log;
    // Exactly the two lines written while logging was on reach standard error.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2) << log;
}

} // namespace
