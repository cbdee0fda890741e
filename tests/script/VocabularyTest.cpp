// SPDX-License-Identifier: LGPL-2.1-or-later
#include "RecordingPlayer.h"
#include "ScriptHostTest.h"

namespace {

using Vocabulary = ScriptHostTest;

// Comma-separated with no trailing separator, for comparison with Object.keys output.
std::string Join(const std::vector<std::string>& names)
{
    std::string joined;
    for (const std::string& name : names)
        joined += (joined.empty() ? "" : ",") + name;
    return joined;
}

// In the order the browser object lists them after its 27 functions; each browser.KEY_ value is
// expected to be 0x110000 plus its index here.
std::vector<std::string> SpecialKeys()
{
    return {"KEY_BACKSPACE", "KEY_TAB", "KEY_RETURN", "KEY_SHIFT", "KEY_CONTROL", "KEY_ALT", "KEY_CAPSLOCK",
            "KEY_ESCAPE", "KEY_SPACE", "KEY_PAGEUP", "KEY_PAGEDOWN", "KEY_END", "KEY_HOME", "KEY_LEFT",
            "KEY_UP", "KEY_RIGHT", "KEY_DOWN", "KEY_INSERT", "KEY_DELETE", "KEY_F1", "KEY_F2", "KEY_F3",
            "KEY_F4", "KEY_F5", "KEY_F6", "KEY_F7", "KEY_F8", "KEY_F9", "KEY_F10", "KEY_F11", "KEY_F12",
            "KEY_NUMLOCK", "KEY_SCROLLLOCK", "KEY_META"};
}

TEST_F(Vocabulary, GlobalNamesInInstallationOrder)
{
    // Object.keys keeps insertion order for string keys, so this checks the order in which the
    // host installs the globals.
    EXPECT_EQ(Eval("Object.keys(this).join(',')"),
              "alert,setTimeout,setInterval,cancelTimeout,cancelTimer,clearTimeout,cancelInterval,"
              "clearInterval,FWRunInBrowser,FWPlatform,platform,kestu,browser");
}

TEST_F(Vocabulary, KestuNamesInInstallationOrder)
{
    EXPECT_EQ(Eval("Object.keys(kestu).join(',')"),
              "getVersion,log,enableLog,setCanPause,setCanSkip,setMode,setCanSetVolume,notifyConfigChange,"
              "getWidgets,getActiveWidget,setDefaultCrop,runInBrowser,setDuration,notifyCurrentTime,"
              "notifyPlaybackEnded,notifyCurrentProgress,notifyPlaybackPaused,notifyPlaybackResumed,getHttp,"
              "getCurrentLocation,getParam,getPlatform,getCookie,setCookie,loadJS,enableExt,disableExt,"
              "showNotification,getTextInput,NORMAL_MODE,BROWSER_MODE,renderBrowser,captureVideoFromPage");
}

TEST_F(Vocabulary, BrowserNamesAndKeyCodes)
{
    EXPECT_EQ(Eval("Object.keys(browser).filter(k => typeof browser[k] == 'function').join(',')"),
              "execute,navigate,mouseMove,click,mouseDown,mouseUp,keyPress,keyUp,keyDown,focus,resize,"
              "setCookie,getLocation,mouseWheelLeft,mouseWheelRight,mouseWheelPageLeft,mouseWheelPageRight,"
              "mouseWheelUp,mouseWheelDown,mouseWheelPageUp,mouseWheelPageDown,setConfigInt,setConfigBool,"
              "setConfigChar,getMeta,reload,invalidate");
    // The 27 functions come first, so slice(27) leaves only the key constants.
    EXPECT_EQ(Eval("Object.keys(browser).slice(27).join(',')"), Join(SpecialKeys()));
    const std::vector<std::string> keys = SpecialKeys();
    for (size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(Eval("browser." + keys[i]), std::to_string(0x110000 + i)) << keys[i];
    // The last of 34 keys: 0x110000 + 33 = 1114145.
    EXPECT_EQ(Eval("browser.KEY_META"), "1114145");
}

TEST_F(Vocabulary, FunctionsAndValues)
{
    // Runs with no player set. kestu has 29 own function properties; its other four keys are the
    // two mode values, renderBrowser and captureVideoFromPage.
    const std::pair<const char*, const char*> cases[] = {
        {"typeof kestu.getVersion", "function"},
        {"kestu.getVersion()", "4"},
        {"platform", "Linux"},
        {"FWPlatform()", "Linux"},
        {"kestu.getPlatform()", "Linux"},
        {"kestu.NORMAL_MODE", "0"},
        {"kestu.BROWSER_MODE", "1"},
        {"alert === kestu.log", "false"},
        {"typeof alert == 'function' && typeof kestu.log == 'function'", "true"},
        {"kestu.renderBrowser", "false"},
        {"kestu.captureVideoFromPage", "false"},
        {"browser.getLocation()", ""},
        {"browser.execute('1')", ""},
        {"typeof browser.navigate('http://x/')", "undefined"},
        {"[clearTimeout, cancelTimeout, cancelTimer, cancelInterval, clearInterval].every(f => f(12345) === undefined)",
         "true"},
        {"Object.getOwnPropertyNames(kestu).filter(k => typeof kestu[k] == 'function').length", "29"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Eval(c.first), c.second) << c.first;
}

TEST_F(Vocabulary, PropertiesAreWritableAndDeletable)
{
    // Installed properties can be replaced and removed like ordinary ones; the deleted key reads
    // as undefined, which join prints as empty.
    EXPECT_EQ(Eval("kestu.getVersion = 7; delete browser.KEY_TAB; [kestu.getVersion, browser.KEY_TAB].join()"),
              "7,");
}

TEST_F(Vocabulary, ScriptFunctionsNeverThrowIntoTheScript)
{
    const char* calls[] = {
        "kestu.enableLog(1); kestu.log(hostile)",
        "kestu.getParam(hostile)",
        "kestu.setMode(hostile)",
        "setTimeout(function(){}, hostile)",
        "kestu.showNotification(hostile, hostile, hostile)",
        "kestu.loadJS(hostile)",
    };
    // hostile throws from both toString and valueOf, so any conversion to a string or a number
    // fails. Each call must absorb that and return normally for 'ok' to be the result.
    Eval("var hostile = { toString() { throw new Error('no'); }, valueOf() { throw new Error('no'); } };");
    for (const char* call : calls)
        EXPECT_EQ(Eval(std::string("try { ") + call + "; 'ok' } catch (e) { 'threw ' + e }"), "ok") << call;
}

// One reader case: the script to run first, the kestu property to read, and the expected results
// of the int, bool and string readers.
struct ReaderCase {
    const char* assignment;
    const char* property;
    int intValue;
    bool boolValue;
    const char* text;
};

TEST_F(Vocabulary, TypedReadersConvertLikeJavaScript)
{
    // Each default differs from the expected result (-1, the opposite bool, 'default'), so a
    // reader that falls back fails the check. 3.9 truncates to 3; 'tall' reads as 0 yet true; the
    // string 'false' is true; an inherited property is read through the prototype chain. All cases
    // share one context, so earlier assignments stay.
    const ReaderCase cases[] = {
        {"kestu.browserWidth = '800'", "browserWidth", 800, true, "800"},
        {"kestu.browserFps = 3.9", "browserFps", 3, true, "3.9"},
        {"kestu.browserHeight = 'tall'", "browserHeight", 0, true, "tall"},
        {"kestu.parseKestuTags = 'false'", "parseKestuTags", 0, true, "false"},
        {"kestu.autoChoosePlayer = 0", "autoChoosePlayer", 0, false, "0"},
        {"kestu.preloader = ''", "preloader", 0, false, ""},
        {"kestu.multiDoc = undefined", "multiDoc", 0, false, "undefined"},
        {"kestu.earlyTimers = null", "earlyTimers", 0, false, "null"},
        {"Object.prototype.inherited = 25", "inherited", 25, true, "25"},
    };
    for (const ReaderCase& c : cases) {
        Eval(c.assignment);
        EXPECT_EQ(host.GetIntKestuProp(c.property, -1), c.intValue) << c.assignment;
        EXPECT_EQ(host.GetBoolKestuProp(c.property, !c.boolValue), c.boolValue) << c.assignment;
        EXPECT_EQ(host.GetStringKestuProp(c.property, "default"), c.text) << c.assignment;
    }
}

TEST_F(Vocabulary, ReadersGiveTheDefaultForAMissingProperty)
{
    // None of these properties is set, so the caller's default comes back.
    EXPECT_EQ(host.GetIntKestuProp("browserWidth", 1280), 1280);
    EXPECT_TRUE(host.GetBoolKestuProp("parseKestuTags", true));
    EXPECT_EQ(host.GetStringKestuProp("preloader", "file:///p.html"), "file:///p.html");
}

TEST_F(Vocabulary, ReadersFollowAReassignedKestuAndSurviveANonObject)
{
    // The readers look up the global kestu at each call, so the replacement object is read.
    Eval("kestu = { browserWidth: 640 }");
    EXPECT_EQ(host.GetIntKestuProp("browserWidth", 1280), 640);
    // A number is not an object: the readers return the default, and the play, volume and
    // source-rewrite calls must not fail, with RewriteSrc returning its input unchanged.
    Eval("kestu = 7");
    EXPECT_EQ(host.GetIntKestuProp("browserWidth", 1280), 1280);
    host.JSPlay();
    host.JSVolume(40);
    EXPECT_EQ(host.RewriteSrc("http://clip/"), "http://clip/");
    // A function is an object, so its properties are read.
    Eval("kestu = function() {}; kestu.browserWidth = 320");
    EXPECT_EQ(host.GetIntKestuProp("browserWidth", 1280), 320);
}

TEST_F(Vocabulary, ReadersWhosePropertyThrowsGiveTheDefault)
{
    // A getter that throws counts as a missing property.
    Eval("Object.defineProperty(kestu, 'browserWidth', { get() { throw new Error('no'); } })");
    EXPECT_EQ(host.GetIntKestuProp("browserWidth", 1280), 1280);
    EXPECT_EQ(host.GetStringKestuProp("browserWidth", "x"), "x");
}

TEST_F(Vocabulary, RenderBrowserIsLiveAndNeverBecomesADataProperty)
{
    RecordingPlayer player;
    host.SetPlayer(&player);
    // Assigning 1 sets the player's flag and reads back as the boolean true.
    EXPECT_EQ(Eval("kestu.renderBrowser = 1; kestu.renderBrowser"), "true");
    EXPECT_TRUE(player.renderBrowser);
    EXPECT_TRUE(host.GetBoolKestuProp("renderBrowser", false));
    // The getter asks the player on each read, so a change made on the player side shows.
    player.renderBrowser = false;
    EXPECT_EQ(Eval("kestu.renderBrowser"), "false");
    // Assigning '' clears the flag; String gives 'false', not an empty string, so the value was
    // not stored as a data property.
    EXPECT_EQ(Eval("kestu.renderBrowser = ''; String(kestu.renderBrowser)"), "false");
    // Detached before the local player is destroyed.
    host.SetPlayer(nullptr);
}

} // namespace
