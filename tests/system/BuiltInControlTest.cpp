// SPDX-License-Identifier: LGPL-2.1-or-later
// The player's built-in control of the video it shows, on pages for which no
// control script exists: the host's PAUSE, PLAY, STEP, BIGSTEP and VOL drive
// the video, and its state comes back as status events, wherever the page
// keeps its video. The pages tell a beacon server of their video's volume.

#include "ClipFrames.h"
#include "ClipSite.h"
#include "FrameHost.h"
#include "LocalHttpServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kPatience = 60s;
// How soon after PAUSED the pictures must stand still.
constexpr auto kStandStill = 500ms;
// How long the pictures are watched after that.
constexpr auto kWatchStill = 1500ms;

// The clip is served as "clip.webm"; the page's video reports its volume.
const char* kVolumeBeacon = R"JS(
function reportVolume(video) {
  video.addEventListener('volumechange', function () {
    new Image().src = 'BEACON/volume/' + video.volume.toFixed(2) + '/' + (video.muted ? 'muted' : 'sound');
  });
}
)JS";

constexpr const char* kStyle = "position:absolute;left:0;top:0;width:640px;height:360px";

std::string VideoPage(const std::string& body, const std::string& script)
{
    return std::string("<html><body style=\"margin:0;background:black\">") + body + "<script>" + kVolumeBeacon +
           script + "</script></body></html>";
}

std::string PlainVideo(const std::string& attributes = "", const std::string& script = "")
{
    return VideoPage(std::string("<video id=\"film\" src=\"clip.webm\" autoplay ") + attributes + " style=\"" + kStyle +
                         "\"></video>",
                     "var film = document.getElementById('film'); reportVolume(film);" + script);
}

// A live stream: the clip fed through a Media Source of infinite duration.
std::string LivePage()
{
    return VideoPage(std::string("<video id=\"film\" autoplay style=\"") + kStyle + "\"></video>", R"JS(
var film = document.getElementById('film'); reportVolume(film);
var source = new MediaSource();
film.src = URL.createObjectURL(source);
source.addEventListener('sourceopen', function () {
  var buffer = source.addSourceBuffer('video/webm; codecs="vp8"');
  source.duration = Infinity;
  fetch('clip.webm').then(function (answer) { return answer.arrayBuffer(); })
    .then(function (data) { buffer.appendBuffer(data); });
});
)JS");
}

// Once the first video has ended, a new element plays the clip again.
std::string ReplacingPage()
{
    return PlainVideo("", R"JS(
film.addEventListener('ended', function () {
  var next = document.createElement('video');
  next.src = 'clip.webm';
  next.autoplay = true;
  next.style.cssText = film.style.cssText;
  reportVolume(next);
  film.replaceWith(next);
}, {once: true});
)JS");
}

// The player's video in a shadow root, where it too is replaced by a new
// element once it has ended.
std::string ShadowPage()
{
    return VideoPage("<film-player></film-player>", std::string(R"JS(
function shadowVideo() {
  var video = document.createElement('video');
  video.src = 'clip.webm';
  video.autoplay = true;
  video.style.cssText = ')JS") + kStyle + R"JS(';
  reportVolume(video);
  return video;
}
customElements.define('film-player', class extends HTMLElement {
  connectedCallback() {
    var video = shadowVideo();
    video.addEventListener('ended', function () { video.replaceWith(shadowVideo()); }, {once: true});
    this.attachShadow({mode: 'open'}).appendChild(video);
  }
});
)JS");
}

std::string FramePage(const std::string& address)
{
    return std::string("<html><body style=\"margin:0;background:black\"><iframe src=\"") + address +
           "\" style=\"border:0;" + kStyle + "\"></iframe></body></html>";
}

struct PageCase {
    const char* name;
    // The page (page.html) and its frame's page (inner.html), with BEACON
    // and OTHER (the other origin's address) replaced.
    std::string page;
    std::string inner;
    bool live = false;
    // The page pauses its video itself a few seconds in.
    bool pausesItself = false;
    // The page goes on to a new video once the first has ended.
    bool replacesOnEnd = false;
    // The page muted its video to autoplay.
    bool muted = false;
    // The page the frame goes on to (next.html).
    std::string next{};
};

void PrintTo(const PageCase& page, std::ostream* out)
{
    *out << page.name;
}

std::vector<PageCase> Pages()
{
    std::vector<PageCase> pages;
    pages.push_back({"PlainVideo", PlainVideo(), ""});
    pages.push_back({"MutedAutoplay", PlainVideo("muted"), "", false, false, false, true});
    pages.push_back({"LiveStream", LivePage(), "", true});
    pages.push_back({"PageSelfPause", PlainVideo("", "setTimeout(function () { film.pause(); }, 3000);"), "", false,
                     true});
    pages.push_back({"ReplacedOnEnd", ReplacingPage(), "", false, false, true});
    pages.push_back({"ShadowRoot", ShadowPage(), "", false, false, true});
    pages.push_back({"SameOriginFrame", FramePage("inner.html"), PlainVideo()});
    pages.push_back({"OtherOriginFrame", FramePage("OTHER/inner.html"), PlainVideo()});
    pages.push_back({"OtherOriginFrameGoesOn", FramePage("OTHER/inner.html"),
                     PlainVideo("", "film.addEventListener('ended', function () { location.href = 'next.html'; });"),
                     false, false, true, false, PlainVideo()});
    return pages;
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// The time of the last OnPlayTime heard; -1 for none.
int LastPlayTime(FrameHost& host)
{
    int time = -1;
    for (const std::string& line : host.Listener().Lines())
        if (line.rfind("OnPlayTime ", 0) == 0)
            time = std::stoi(line.substr(11));
    return time;
}

class ControlledPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(site.Serving());
        ASSERT_TRUE(otherSite.Serving());
        ASSERT_TRUE(site.Link("clip.webm", KESTU_CONTROL_CLIP));
        ASSERT_TRUE(otherSite.Link("clip.webm", KESTU_CONTROL_CLIP));
    }

    std::string Served(std::string text)
    {
        ReplaceAll(text, "BEACON", beacon.Url(""));
        ReplaceAll(text, "OTHER", otherSite.Url(""));
        return text;
    }

    // Opens the page with no control script, or with the one given.
    void Open(const PageCase& page, const std::string& controlScript = "")
    {
        for (const auto& [name, content] : {std::pair{"inner.html", page.inner}, std::pair{"next.html", page.next}}) {
            if (!content.empty()) {
                site.Add(name, Served(content));
                otherSite.Add(name, Served(content));
            }
        }
        std::vector<std::pair<std::string, std::string>> params = {
            {"src", site.Add("page.html", Served(page.page))}, {"width", "640"}, {"height", "360"}};
        if (!controlScript.empty()) {
            site.Add("control.js", controlScript);
            params.emplace_back("ks-jsactions", site.FileUrl("control.js"));
        }
        ASSERT_TRUE(host.Open(params));
    }

    HostEventLog::Pump Pump()
    {
        return [this] { FlashUpdate(host.Client(), 100000); };
    }

    bool Heard(const std::string& line) { return host.Listener().WaitFor(line, kPatience, Pump()); }
    // The next time line is heard, after those heard before.
    std::optional<HostEventLog::Entry> Next(const std::string& line)
    {
        return host.Listener().WaitForNext(line, kPatience, Pump());
    }

    // Some new pictures of the clip: it plays.
    bool Moves()
    {
        std::set<uint64_t> seen;
        return host.WaitForFrame(
            [&](const HostFrame& frame) {
                seen.insert(AreaHash(frame, 0, 0, frame.width, frame.height));
                return seen.size() >= 5;
            },
            kPatience);
    }

    // After PAUSED at `paused`, at most one picture is shown from
    // kStandStill on, while the pictures are watched for kWatchStill more.
    size_t PicturesAfterPause(Clock::time_point paused)
    {
        std::set<uint64_t> late;
        const auto end = paused + kStandStill + kWatchStill;
        host.WaitForFrame(
            [&](const HostFrame& frame) {
                if (Clock::now() > paused + kStandStill)
                    late.insert(AreaHash(frame, 0, 0, frame.width, frame.height));
                return Clock::now() > end;
            },
            std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()) + 1ms);
        return late.size();
    }

    // The beacon's path, "/volume/0.30/sound" for instance, was asked for.
    bool BeaconHeard(const std::string& path)
    {
        const std::string wanted = path[0] == '/' ? path : "/volume/" + path;
        const auto deadline = Clock::now() + kPatience;
        while (Clock::now() < deadline) {
            const std::vector<std::string> requests = beacon.Requests();
            if (std::find(requests.begin(), requests.end(), wanted) != requests.end())
                return true;
            FlashUpdate(host.Client(), 100000);
        }
        return false;
    }

    // The play time of the next OnPlayTime heard from now on; -1 for none.
    int NextPlayTime()
    {
        const auto isTime = [](const std::string& line) { return line.rfind("OnPlayTime ", 0) == 0; };
        const auto count = [&] {
            const std::vector<std::string> lines = host.Listener().Lines();
            return std::count_if(lines.begin(), lines.end(), isTime);
        };
        const auto heard = count();
        const auto deadline = Clock::now() + kPatience;
        while (Clock::now() < deadline && count() == heard)
            FlashUpdate(host.Client(), 100000);
        return count() == heard ? -1 : LastPlayTime(host);
    }

    // STEP forward moves the play time by about 10 seconds.
    void StepMovesTimeByTen()
    {
        ASSERT_TRUE(Heard("OnPlayTime 2"));
        const int before = LastPlayTime(host);
        FlashSmallStep(host.Client(), false);
        const auto deadline = Clock::now() + kPatience;
        int after = before;
        while (Clock::now() < deadline && !(after >= before + 8 && after <= before + 15)) {
            FlashUpdate(host.Client(), 100000);
            after = LastPlayTime(host);
        }
        EXPECT_GE(after, before + 8) << "from " << before;
        EXPECT_LE(after, before + 15) << "from " << before;
    }

    ClipSite site;
    ClipSite otherSite;
    LocalHttpServer beacon;
    FrameHost host;
};

class BuiltInControl : public ControlledPage, public ::testing::WithParamInterface<PageCase> {};

TEST_P(BuiltInControl, DrivesTheVideoAndReportsItsState)
{
    const PageCase& page = GetParam();
    Open(page);
    ASSERT_TRUE(Moves()) << "the clip plays";
    ASSERT_TRUE(Heard("OnCanPause 1"));
    ASSERT_TRUE(Heard(page.live ? "OnCanSkip 0" : "OnCanSkip 1"));
    if (!page.live) {
        EXPECT_TRUE(Heard("OnDuration 30"));
    }

    if (page.pausesItself) {
        ASSERT_TRUE(Next("OnPaused")) << "the page's own pause is reported";
        FlashPlay(host.Client());
        ASSERT_TRUE(Next("OnResumed"));
    }

    FlashPause(host.Client());
    const auto paused = Next("OnPaused");
    ASSERT_TRUE(paused);
    EXPECT_LE(PicturesAfterPause(paused->when), 1u) << "the pictures stand still";

    FlashPlay(host.Client());
    ASSERT_TRUE(Next("OnResumed"));
    EXPECT_TRUE(Moves()) << "the clip plays again";
    if (page.muted) {
        EXPECT_TRUE(BeaconHeard("1.00/sound")) << "PLAY unmutes a video muted to autoplay";
    }

    FlashSetVolume(host.Client(), 30);
    EXPECT_TRUE(BeaconHeard("0.30/sound"));

    if (page.live) {
        // The end of the stream is not the end of playback; nor has it a duration.
        EXPECT_EQ(host.Listener().Count("OnPlaybackEnded"), 0);
        for (const std::string& line : host.Listener().Lines())
            EXPECT_NE(line.rfind("OnDuration", 0), 0u) << line;
        return;
    }

    StepMovesTimeByTen();

    FlashBigStep(host.Client(), false);
    if (page.replacesOnEnd) {
        // The next element is followed; the play time goes on from its start
        // for longer than the wait for another video.
        ASSERT_TRUE(Next("OnPlayTime 0"));
        ASSERT_TRUE(Next("OnPlayTime 6"));
        EXPECT_EQ(host.Listener().Count("OnPlaybackEnded"), 0);
        FlashBigStep(host.Client(), false);
    }
    EXPECT_TRUE(Heard("OnPlaybackEnded"));
}

INSTANTIATE_TEST_SUITE_P(ScriptlessPages, BuiltInControl, ::testing::ValuesIn(Pages()),
                         [](const ::testing::TestParamInfo<PageCase>& info) { return std::string(info.param.name); });

// What a site's control script leaves to the built-in control: the events
// it has no handler for, unless it turns the control off or keeps it for
// status only; a script that handles onPlay and onPause reports itself.
struct ScriptCase {
    const char* name;
    const char* script;
    // PAUSE is the script's (it reports progress 42), or else the built-in
    // control's, or nobody's.
    bool scriptPauses;
    bool builtInPauses;
    bool reportsStatus;
};

void PrintTo(const ScriptCase& script, std::ostream* out)
{
    *out << script.name;
}

const ScriptCase kScripts[] = {
    {"PlayHandlerOnly", "kestu.onPlay = function () {};", false, true, true},
    {"PauseHandlerOnly", "kestu.onPause = function () { kestu.notifyCurrentProgress(42); };", true, false, true},
    {"PlaybackHandlers",
     "kestu.onPause = function () { kestu.notifyCurrentProgress(42); };\nkestu.onPlay = function () {};", true, false,
     false},
    {"TurnedOff", "kestu.builtInControl = false;", false, false, false},
    {"StatusOnly", "kestu.builtInControl = 'status';", false, false, true},
    {"TurnedOn",
     "kestu.builtInControl = true;\nkestu.onPlay = function () {};\nkestu.onPause = function () {"
     " kestu.notifyCurrentProgress(42); };",
     true, false, true},
};

class BuiltInControlBesideAScript : public ControlledPage, public ::testing::WithParamInterface<ScriptCase> {};

TEST_P(BuiltInControlBesideAScript, TakesWhatTheScriptLeavesIt)
{
    const ScriptCase& script = GetParam();
    // The sentinel: by then the built-in control, if it reports, has told
    // the host the clip's duration.
    Open({"PlainVideo", PlainVideo(), ""},
         std::string(script.script) +
             "\nkestu.onDocumentLoaded = function () {"
             " setTimeout(function () { kestu.notifyCurrentProgress(99); }, 3000); };\n");
    ASSERT_TRUE(Moves());
    ASSERT_TRUE(Heard("OnProgress 99"));
    EXPECT_EQ(host.Listener().Count("OnDuration 30"), script.reportsStatus ? 1 : 0);
    EXPECT_EQ(host.Listener().Count("OnCanPause 1"), script.reportsStatus ? 1 : 0);

    FlashPause(host.Client());
    if (script.builtInPauses) {
        EXPECT_TRUE(Next("OnPaused"));
        return;
    }
    if (script.scriptPauses) {
        EXPECT_TRUE(Heard("OnProgress 42"));
    }
    EXPECT_TRUE(Moves()) << "the built-in pause did not run";
    EXPECT_EQ(host.Listener().Count("OnPaused"), 0);
    if (script.reportsStatus && script.scriptPauses) {
        // The rest is built in.
        FlashSetVolume(host.Client(), 30);
        EXPECT_TRUE(BeaconHeard("0.30/sound"));
        StepMovesTimeByTen();
    }
}

INSTANTIATE_TEST_SUITE_P(Scripts, BuiltInControlBesideAScript, ::testing::ValuesIn(kScripts),
                         [](const ::testing::TestParamInfo<ScriptCase>& info) { return std::string(info.param.name); });

// BACK while the page shows its video full screen leaves full screen
// rather than stepping back, when the site's script has no onBack; then it
// steps back again.
TEST_F(ControlledPage, BackLeavesFullScreenFirst)
{
    Open({"FullScreen", PlainVideo("", R"JS(
document.addEventListener('fullscreenchange', function () {
  new Image().src = 'BEACON/fullscreen/' + (document.fullscreenElement ? 'on' : 'off');
});
)JS"), ""},
         "kestu.onDocumentLoaded = function () {\n"
         "  setTimeout(function () { browser.execute(\"document.getElementById('film').requestFullscreen()\"); }, 500);\n"
         "};\n");
    ASSERT_TRUE(Moves());
    ASSERT_TRUE(BeaconHeard("/fullscreen/on"));
    ASSERT_TRUE(Heard("OnPlayTime 12"));
    const int before = LastPlayTime(host);
    FlashSmallStep(host.Client(), true);
    ASSERT_TRUE(BeaconHeard("/fullscreen/off"));
    EXPECT_GE(NextPlayTime(), before) << "the video goes on from where it was";

    FlashSmallStep(host.Client(), true);
    const auto deadline = Clock::now() + kPatience;
    while (Clock::now() < deadline && LastPlayTime(host) > before - 5)
        FlashUpdate(host.Client(), 100000);
    EXPECT_LE(LastPlayTime(host), before - 5) << "out of full screen, BACK steps back";
}

} // namespace
