// SPDX-License-Identifier: LGPL-2.1-or-later
// The control script inside the real player, driven by a host through the
// real client library.
#include "LocalHttpServer.h"
#include "ClientHost.h"
#include "ClientRunDirectory.h"
#include "FlashClient.h"
#include "ScriptCipher.h"
#include "TempDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sys/stat.h>

namespace {

// These hosts test the script's road to the player and back; the page engine
// stays out of it (pages have tests of their own): the player runs with the
// stand-in plug-ins, which keep its engine off.
const std::string& EngineFreeRunDirectory()
{
    // A function-local static, so the directory is made once, on first call, and every later
    // caller gets the same path; SiteLookupInPlayer relies on this to place site scripts where the
    // player starts.
    static const ClientRunDirectory run;
    return run.Path();
}

// Each handler turns one player event into calls the host can see, and the tests below tell which
// event raised which handler by the lines they expect. onSkip sends out-of-range numbers:
// 4294967295 is expected back as -1, and 2147483648 in onText as -2147483648, the values wrapped
// to signed 32 bits. onActivateExt passes 2000 x's (the join of 2001 empty slots), of which the
// host is expected to see 1023. onClose reports to the local server so a test can tell it ran.
const char kControlScript[] = R"(
kestu.onInit = function () { kestu.setCanPause(true); kestu.setCanSkip(false); kestu.setCanSetVolume(1); };
kestu.onPause = function () { kestu.notifyPlaybackPaused(); };
kestu.onPlay = function () { kestu.notifyPlaybackResumed(); };
kestu.onSkip = function () { kestu.notifyCurrentProgress(-1); kestu.notifyCurrentTime(4294967295); kestu.setDuration(3600); };
kestu.onBigSkip = function () { throw new Error('a broken handler'); };
kestu.onActivateExt = function (id) { kestu.enableExt(id, 'a b', new Array(2001).join('x')); kestu.disableExt(id); };
kestu.onBack = function () { kestu.getTextInput('Search me', 'onText'); };
function onText(text, confirmed) { kestu.showNotification('[' + text + ']', String(confirmed), 2147483648); }
kestu.onBigBack = function () { kestu.setMode(kestu.BROWSER_MODE); };
kestu.onLeft = function () { kestu.notifyConfigChange(640, 360); kestu.setMode(kestu.NORMAL_MODE); };
kestu.onEnter = function () { kestu.showNotification('enter', kestu.getParam('ks-title'), kestu.currentVolume); };
kestu.onClose = function () { kestu.getHttp(kestu.getParam('ks-report') + '/closed'); };
)";

// Each test gets a fresh player running kControlScript from a private file, plus a report server
// whose base address the script reads through ks-report.
class ScriptInPlayer : public ::testing::Test {
protected:
    void SetUp() override
    {
        scriptUrl = "file://" + files.Write("control.js", kControlScript);
        // ks-report is the server's address with an empty path; onClose appends '/closed' to it.
        host.reset(new ClientHost({{"src", "about:blank"},
                                   {"ks-jsactions", scriptUrl},
                                   {"ks-title", "A%20title"},
                                   {"ks-report", report.Url("")}},
                                  EngineFreeRunDirectory()));
        // A fatal failure here stops gtest from running the test body, which would otherwise use a
        // host that never opened.
        ASSERT_TRUE(host->opened);
        // Once the start has been reported, onInit has run and the script is in normal mode.
        ASSERT_TRUE(host->Expect("OnPlaybackStarted"));
    }

    TempDirectory files;
    LocalHttpServer report;
    std::string scriptUrl;
    // Declared last, so it is destroyed first: the player closes, and onClose can reach report,
    // while the server and the script file still exist.
    std::unique_ptr<ClientHost> host;
};

TEST_F(ScriptInPlayer, InitRunsAfterTheFirstSizeAndBeforeTheStart)
{
    // Everything before OnPlaybackStarted must be exactly the first size report followed by
    // onInit's three calls. If the start line were missing, started would be end() and the
    // comparison would take every line.
    const std::vector<std::string> lines = host->listener.Lines();
    const auto started = std::find(lines.begin(), lines.end(), "OnPlaybackStarted");
    EXPECT_EQ(std::vector<std::string>(lines.begin(), started),
              (std::vector<std::string>{"OnConfigChange 640 360", "OnCanPause 1", "OnCanSkip 0", "OnCanSetVolume 1"}));
}

TEST_F(ScriptInPlayer, EveryStatusFunctionReachesTheHost)
{
    FlashPause(host->client);
    EXPECT_TRUE(host->Expect("OnPaused"));
    FlashPlay(host->client);
    EXPECT_TRUE(host->Expect("OnResumed"));
    // FlashSmallStep(false) raises onSkip: 4294967295 wraps to -1 in both the progress line and
    // the time line, while 3600 passes unchanged.
    FlashSmallStep(host->client, false);
    EXPECT_TRUE(host->Expect("OnProgress -1"));
    EXPECT_TRUE(host->Expect("OnPlayTime -1"));
    EXPECT_TRUE(host->Expect("OnDuration 3600"));
    // Extension 7's name 'a b' arrives percent-encoded, and its 2000-character text is cut to
    // 1023.
    FlashActivateExt(host->client, 7);
    EXPECT_TRUE(host->Expect("OnExtensionOn 7 a%20b " + std::string(1023, 'x')));
    EXPECT_TRUE(host->Expect("OnExtensionOff 7"));
}

TEST_F(ScriptInPlayer, TextRequestAndAnswerCallTheNamedFunction)
{
    // FlashSmallStep(true) raises onBack, which asks for text and names onText as the callback.
    // The host answers with FlashUserText, giving the percent-encoded text, the callback name and
    // whether the user confirmed. The brackets onText adds come back encoded as %5B and %5D.
    FlashSmallStep(host->client, true);
    ASSERT_TRUE(host->Expect("OnGetText Search%20me onText"));
    FlashUserText(host->client, "caf%C3%A9%20au%20lait", "onText", true);
    EXPECT_TRUE(host->Expect("OnNotify %5Bcaf%C3%A9%20au%20lait%5D true -2147483648"));
    // An empty, unconfirmed answer still calls onText; the brackets enclose nothing and confirmed
    // reads false.
    FlashUserText(host->client, "", "onText", false);
    EXPECT_TRUE(host->Expect("OnNotify %5B%5D false -2147483648"));
}

TEST_F(ScriptInPlayer, AThrowingHandlerDoesNotStopLaterEvents)
{
    // FlashBigStep(false) raises onBigSkip, which throws; the pause that follows must still reach
    // onPause.
    FlashBigStep(host->client, false);
    FlashPause(host->client);
    EXPECT_TRUE(host->Expect("OnPaused"));
}

TEST_F(ScriptInPlayer, VolumeIsKeptWithoutAHandlerAndBrowserModeSwitchesHandlers)
{
    // The script has no volume handler, yet kestu.currentVolume later reads 40.
    FlashSetVolume(host->client, 40);
    // onBigBack switches to browser mode; from then on PLAY and STEP 1 reach onEnter and onLeft
    // instead of onPlay and onBack.
    FlashBigStep(host->client, true);
    ASSERT_TRUE(host->Expect("OnModeChange 1"));
    FlashPlay(host->client);
    EXPECT_TRUE(host->Expect("OnNotify enter A%20title 40")) << "PLAY raises onEnter in browser mode";
    FlashSmallStep(host->client, true);
    EXPECT_TRUE(host->Expect("OnConfigChange 640 360")) << "STEP 1 raises onLeft in browser mode";
    EXPECT_TRUE(host->Expect("OnModeChange 0"));
    // onLeft switched back to normal mode, so PAUSE raises onPause again.
    FlashPause(host->client);
    EXPECT_TRUE(host->Expect("OnPaused")) << "back in normal mode";
}

TEST_F(ScriptInPlayer, StopRunsOnCloseBeforeThePlayerEnds)
{
    // The requests are read right after Close with no wait, so Close must return only after
    // onClose has run and its request has reached the server.
    host->Close();
    const auto requests = report.Requests();
    EXPECT_NE(std::find(requests.begin(), requests.end(), "/closed"), requests.end());
}

TEST(ScriptEndsPlayback, NotifyPlaybackEndedEndsThePlayerAfterOnClose)
{
    TempDirectory files;
    LocalHttpServer report;
    const std::string script = files.Write("end.js", "kestu.onPlay = function () { kestu.notifyPlaybackEnded(); };"
                                                     "kestu.onClose = function () { kestu.getHttp('" +
                                                         report.Url("/closed") + "'); };");
    // No run directory is passed here. The script ends playback from onPlay and reports from
    // onClose to a fixed address.
    ClientHost host({{"src", "about:blank"}, {"ks-jsactions", "file://" + script}});
    ASSERT_TRUE(host.opened);
    ASSERT_TRUE(host.Expect("OnPlaybackStarted"));
    FlashPlay(host.client);
    ASSERT_TRUE(host.Expect("OnPlaybackEnded"));
    // The player ends by itself, so the onClose request can come later; the host is pumped for up
    // to 20 seconds until the server has a request.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (report.Requests().empty() && std::chrono::steady_clock::now() < deadline)
        host.Pump();
    // Exactly one request shows that onClose ran once.
    EXPECT_EQ(report.Requests(), std::vector<std::string>{"/closed"});
}

} // namespace

namespace {

// Starts a player with a control script written to a file.
std::unique_ptr<ClientHost> PlayerWithScript(const TempDirectory& files, const std::string& script,
                                             std::vector<std::pair<std::string, std::string>> parameters = {})
{
    // Every call writes the same script.js in the given directory, so a second call with that
    // directory replaces the first script's file.
    parameters.push_back({"ks-jsactions", "file://" + files.Write("script.js", script)});
    // src is added after the caller's parameters and names a web page rather than a blank one.
    parameters.push_back({"src", "http://www.videosite.test/watch"});
    return std::unique_ptr<ClientHost>(new ClientHost(parameters, EngineFreeRunDirectory()));
}

// Pumps the host for a while and reports whether line arrived meanwhile.
bool ArrivesWithin(ClientHost& host, const std::string& line, std::chrono::milliseconds span)
{
    // WaitForNext pumps the host between checks and yields an empty optional if the line has not
    // come when span runs out.
    return host.listener.WaitForNext(line, span, [&host] { host.Pump(); }).has_value();
}

TEST(ScriptTimersInPlayer, TimersRunBeforeThePageOnlyWithEarlyTimers)
{
    TempDirectory files;
    const char* timer = "setTimeout(function () { kestu.notifyPlaybackResumed(); }, 0);"
                        "kestu.onPause = function () { kestu.notifyPlaybackPaused(); };";
    // The script sets a zero-delay timer before any handler is defined; with earlyTimers at its
    // default, the timer fires with no host command at all.
    auto early = PlayerWithScript(files, timer);
    ASSERT_TRUE(early->Expect("OnPlaybackStarted"));
    EXPECT_TRUE(early->Expect("OnResumed")) << "earlyTimers defaults to true";
    early->Close();

    // The same script, with earlyTimers set false before the timer is made.
    auto late = PlayerWithScript(files, std::string("kestu.earlyTimers = false;") + timer);
    ASSERT_TRUE(late->Expect("OnPlaybackStarted"));
    // The pause shows the script loaded and handles events, so a missing OnResumed below comes
    // from the held timer and not from a script that never ran.
    FlashPause(late->client);
    ASSERT_TRUE(late->Expect("OnPaused"));
    // Several 100 ms passes go by without the page (there is no engine here).
    EXPECT_FALSE(ArrivesWithin(*late, "OnResumed", std::chrono::milliseconds(800)));
}

TEST(ScriptCookiesInPlayer, PresetCookiesAndSetCookieShareTheJar)
{
    TempDirectory files;
    // getCookie's text ends with '; ', so splitting it at '; ' gives first=1, second=2, added=3
    // and an empty piece. Sorting puts the empty piece first, which is why the expected list opens
    // with an encoded comma.
    auto host = PlayerWithScript(files,
                                 "kestu.onPause = function () {"
                                 "  kestu.setCookie('added=3');"
                                 "  kestu.showNotification(kestu.getCookie().split('; ').sort().join(','), 'x', 0);"
                                 "};",
                                 {{"ks-cookie", "first=1; second=2;"}});
    ASSERT_TRUE(host->Expect("OnPlaybackStarted"));
    FlashPause(host->client);
    EXPECT_TRUE(host->Expect("OnNotify %2Cadded%3D3%2Cfirst%3D1%2Csecond%3D2 x 0"));
}

// A control script enciphered with the default key, and the key setting the
// player reads from its environment, which it inherits from the host.
class SealedScriptInPlayer : public ::testing::Test {
protected:
    // The player inherits this process's environment, so the key is removed after each test to
    // keep it from reaching players in later tests.
    void TearDown() override { unsetenv(ScriptKeys::kDefaultKeyVariable); }

    std::string SealedScript(const std::string& source)
    {
        // Rounds up to the next multiple of 16, always leaving at least one zero byte after the
        // text: 20 bytes give 32, and 32 give 48. Bytes pads with zeros, EncipherArea covers every
        // 16-byte group, and EncryptedFile adds the prefix and the base64.
        const size_t area = (source.size() / 16 + 1) * 16;
        const std::string sealed =
            script_cipher::EncryptedFile(script_cipher::EncipherArea(script_cipher::Bytes(source, area),
                                                                     script_cipher::kDefaultKey));
        return "file://" + files.Write("sealed.js", sealed);
    }

    static void SetKey(bool present)
    {
        // Must run before the ClientHost is built, since a child process takes its copy of the
        // environment when it starts.
        if (present)
            setenv(ScriptKeys::kDefaultKeyVariable, script_cipher::Hex(script_cipher::kDefaultKey).c_str(), 1);
        else
            unsetenv(ScriptKeys::kDefaultKeyVariable);
    }

    // The events the host saw before the player announced its start: the
    // script's init handler has run by then.
    static std::vector<std::string> BeforeTheStart(ClientHost& host)
    {
        const std::vector<std::string> lines = host.listener.Lines();
        // If the start never came, find gives end() and all lines are returned.
        return std::vector<std::string>(lines.begin(), std::find(lines.begin(), lines.end(), "OnPlaybackStarted"));
    }

    // The player's command line, as every local user can read it.
    static std::vector<std::string> CommandLine(pid_t pid)
    {
        // The file holds the arguments, each ended by a NUL byte, so each getline up to '\0'
        // yields one argument.
        std::ifstream file("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
        std::vector<std::string> arguments;
        for (std::string argument; std::getline(file, argument, '\0');)
            arguments.push_back(argument);
        return arguments;
    }

    TempDirectory files;
};

// No key is built in: the sealed script runs only when the setting is there.
TEST_F(SealedScriptInPlayer, LoadsOnlyWithTheKeySetting)
{
    const std::string script = SealedScript("kestu.onInit = function () { kestu.setCanSkip(true); };");
    // Both rounds load the same sealed file. Without the key, playback still starts but onInit
    // does not run; with it, OnCanSkip 1 appears once before the start. Each host closes at the
    // end of its round, before the next key setting.
    for (bool keyPresent : {false, true}) {
        SetKey(keyPresent);
        ClientHost host({{"src", "about:blank"}, {"ks-jsactions", script}});
        ASSERT_TRUE(host.opened);
        ASSERT_TRUE(host.Expect("OnPlaybackStarted")) << "key present: " << keyPresent;
        const std::vector<std::string> before = BeforeTheStart(host);
        EXPECT_EQ(std::count(before.begin(), before.end(), "OnCanSkip 1"), keyPresent ? 1 : 0)
            << "key present: " << keyPresent;
    }
}

// Neither the cookies nor the script key are on the real player's command
// line; the cookies still reach its owner-only jar and the script.
TEST_F(SealedScriptInPlayer, NoSecretOnThePlayersCommandLine)
{
    SetKey(true);
    // The hex text handed to the player through its environment; no argument may contain it.
    const std::string key = script_cipher::Hex(script_cipher::kDefaultKey);
    ClientHost host({{"src", "about:blank"},
                     {"ks-cookie", "session=s3cr3t;"},
                     {"ks-jsactions", SealedScript("kestu.onPause = function () {"
                                                   "  kestu.showNotification(kestu.getCookie(), 'jar', 0); };")}});
    ASSERT_TRUE(host.opened);
    ASSERT_TRUE(host.Expect("OnPlaybackStarted"));
    // The player's process id locates both its command line and its cookie jar.
    const pid_t pid = host.client->GetPlayerPid();
    ASSERT_GT(pid, 0);

    const std::vector<std::string> arguments = CommandLine(pid);
    // Finding src=about:blank shows the file was read and split into arguments, so the checks
    // below are not passing on an empty list.
    EXPECT_NE(std::find(arguments.begin(), arguments.end(), "src=about:blank"), arguments.end())
        << "the command line was read";
    for (const std::string& argument : arguments) {
        EXPECT_EQ(argument.find("s3cr3t"), std::string::npos) << argument;
        EXPECT_EQ(argument.find("ks-cookie"), std::string::npos) << argument;
        EXPECT_EQ(argument.find(key), std::string::npos) << argument;
    }

    struct stat jar = {};
    // lstat does not follow a symbolic link, so S_ISREG fails if the jar path is a link; the file
    // name carries the player's pid.
    ASSERT_EQ(lstat(("/tmp/ks-fw-cookie-" + std::to_string(pid) + ".dmp").c_str(), &jar), 0);
    EXPECT_TRUE(S_ISREG(jar.st_mode));
    // Only the owner may read or write the jar.
    EXPECT_EQ(jar.st_mode & 0777, 0600u);
    FlashPause(host.client);
    // The cookie still reaches the script, with getCookie's trailing '; ' encoded as %3B%20.
    EXPECT_TRUE(host.Expect("OnNotify session%3Ds3cr3t%3B%20 jar 0"));
}

class SiteLookupInPlayer : public ::testing::Test {
protected:
    // Without this, a service address set by one test would reach players started by later tests.
    void TearDown() override { unsetenv("KESTU_SCRIPT_SERVICE"); }

    // A site script in the player's start directory, named after the site.
    struct SiteScript {
        SiteScript(const std::string& site, const std::string& content)
            : path(EngineFreeRunDirectory() + "/" + site + ".js")
        {
            // The temporary stream is closed at the end of the statement, so the file is complete
            // before any player starts. The destructor removes it so that other tests do not find
            // it.
            std::ofstream(path) << content;
        }
        ~SiteScript() { std::remove(path.c_str()); }
        std::string path;
    };

    // No ks-jsactions is added unless the caller gives one, so without it the player has to find a
    // script by itself.
    static std::unique_ptr<ClientHost> Player(const std::string& source,
                                              std::vector<std::pair<std::string, std::string>> parameters = {})
    {
        parameters.push_back({"src", source});
        return std::unique_ptr<ClientHost>(new ClientHost(parameters, EngineFreeRunDirectory()));
    }

    LocalHttpServer service;
};

const char kReportSource[] = "kestu.onPause = function () { kestu.showNotification(kestu.getParam('src'), 'x', 0); };";

TEST_F(SiteLookupInPlayer, StartDirectoryScriptIsFoundAndRewritesTheSource)
{
    // The file is named after the site in the source address. The player finds it in its start
    // directory and calls rewriteSrc, after which getParam('src') returns the rewritten address.
    SiteScript site("kestusitelookup", std::string(kReportSource) +
                                           "kestu.rewriteSrc = function (src) { return src + '#rewritten'; };");
    auto host = Player("http://www.kestusitelookup.test/v");
    ASSERT_TRUE(host->Expect("OnPlaybackStarted"));
    FlashPause(host->client);
    EXPECT_TRUE(host->Expect("OnNotify http%3A%2F%2Fwww.kestusitelookup.test%2Fv%23rewritten x 0"));
}

TEST_F(SiteLookupInPlayer, DirectoryServiceIsAskedLast)
{
    setenv("KESTU_SCRIPT_SERVICE", service.HostAndPort().c_str(), 1);
    // The served script reports src, so seeing the source unchanged shows that the served script
    // ran and rewrote nothing.
    service.Route("/apps/helper2/", {200, "text/plain", kReportSource});
    auto host = Player("http://www.kestunolocal.test/v");
    ASSERT_TRUE(host->Expect("OnPlaybackStarted"));
    FlashPause(host->client);
    EXPECT_TRUE(host->Expect("OnNotify http%3A%2F%2Fwww.kestunolocal.test%2Fv x 0"));
    // With no script named after this site in the start directory, the service gets exactly one
    // request, carrying the protocol version and the percent-encoded source.
    EXPECT_EQ(service.Requests(),
              std::vector<std::string>{"/apps/helper2/?v=4.0&u=http%3A%2F%2Fwww.kestunolocal.test%2Fv"});
}

TEST_F(SiteLookupInPlayer, NoLookupWhenTheHostNamesAScript)
{
    setenv("KESTU_SCRIPT_SERVICE", service.HostAndPort().c_str(), 1);
    TempDirectory files;
    auto host = Player("http://www.kestunolocal.test/v",
                       {{"ks-jsactions", "file://" + files.Write("given.js", kReportSource)}});
    ASSERT_TRUE(host->Expect("OnPlaybackStarted"));
    FlashPause(host->client);
    EXPECT_TRUE(host->Expect("OnNotify http%3A%2F%2Fwww.kestunolocal.test%2Fv x 0")) << "a given script rewrites nothing";
    // A script named by the host stops the lookup; the service gets no request even though the
    // variable is set.
    EXPECT_TRUE(service.Requests().empty());
}

} // namespace
