// SPDX-License-Identifier: LGPL-2.1-or-later
// kestu-play as a user runs it, with the real client and player.
#include "PngFile.h"
#include "ProgramRun.h"

#include <gtest/gtest.h>
#include <json-glib/json-glib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

ProgramRun Play(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), KESTU_PLAY_PROGRAM);
    arguments.insert(arguments.begin() + 1, "--no-keys");
    return ProgramRun::Of(arguments);
}

bool HasLine(const ProgramRun& run, const std::string& ending)
{
    const std::vector<std::string> lines = run.OutLines();
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.size() >= ending.size() && line.compare(line.size() - ending.size(), ending.size(), ending) == 0;
    });
}

// The members of the summary, the last line of a --json run.
class JsonSummary {
public:
    explicit JsonSummary(const ProgramRun& run)
    {
        const std::vector<std::string> lines = run.OutLines();
        if (lines.empty() || !json_parser_load_from_data(parser, lines.back().c_str(), -1, nullptr))
            return;
        JsonNode* root = json_parser_get_root(parser);
        if (JSON_NODE_HOLDS_OBJECT(root) && json_object_has_member(json_node_get_object(root), "summary"))
            summary = json_object_get_object_member(json_node_get_object(root), "summary");
    }
    ~JsonSummary() { g_object_unref(parser); }

    bool Parsed() const { return summary != nullptr; }
    long Int(const char* name) const { return json_object_get_int_member(summary, name); }
    double Number(const char* name) const { return json_object_get_double_member(summary, name); }
    std::string Text(const char* name) const { return json_object_get_string_member(summary, name); }
    bool IsNull(const char* name) const { return json_object_get_null_member(summary, name); }
    // "" for a member that is null.
    std::string TextOrEmpty(const char* name) const
    {
        const char* text = json_object_get_string_member(summary, name);
        return text ? text : "";
    }

private:
    JsonParser* parser = json_parser_new();
    JsonObject* summary = nullptr;
};

TEST(KestuPlay, PlaysTheDemoForTheTimeGivenAndSumsUpInJson)
{
    ScratchFolder folder;
    const std::string snapshot = folder.Path() + "/end.png";
    const ProgramRun run = Play({"--seconds", "4", "--json", "--snapshot", snapshot});
    ASSERT_EQ(run.status, 0) << run.err;

    // The demo's control script, found by the site's name, speaks first.
    EXPECT_NE(run.out.find("{\"time\":"), std::string::npos);
    EXPECT_NE(run.out.find("\"event\":\"START\""), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\"event\":\"CANPAUSE 1\""), std::string::npos) << run.out;

    const JsonSummary summary(run);
    ASSERT_TRUE(summary.Parsed()) << run.out;
    EXPECT_EQ(summary.Text("end"), "time up");
    EXPECT_GE(summary.Number("played_seconds"), 4.0);
    // The demo's clip moves: a host that plays it sees several pictures.
    EXPECT_GE(summary.Int("distinct_frames"), 2);
    EXPECT_GE(summary.Int("frames_received"), summary.Int("distinct_frames"));
    EXPECT_FALSE(summary.IsNull("first_frame_seconds"));
    EXPECT_GT(summary.Int("width"), 0);
    EXPECT_GT(summary.Int("height"), 0);
    EXPECT_GE(summary.Number("close_seconds"), 0.0);
    EXPECT_EQ(summary.TextOrEmpty("sandbox"), "on") << "the page ran in the engine's sandbox";

    const PngFile png = PngFile::Read(snapshot);
    ASSERT_TRUE(png.read);
    EXPECT_EQ(png.width, summary.Int("width"));
    EXPECT_EQ(png.height, summary.Int("height"));
    EXPECT_FALSE(png.hasAlpha);
}

// The first frame is the one the player clears when it sets the frame up; the
// preloader page follows. The first picture of the video is the demo clip's
// colour bars.
TEST(KestuPlay, TellsTheFirstPictureOfTheVideoFromTheClearedFrameAndThePreloaderPage)
{
    ScratchFolder folder;
    const std::string picture = folder.Path() + "/first.png";
    const ProgramRun run = Play({"--seconds", "120", "--until", "TIME 2", "--json", "--first-picture", picture});
    ASSERT_EQ(run.status, 0) << run.err;
    const JsonSummary summary(run);
    ASSERT_TRUE(summary.Parsed()) << run.out;
    EXPECT_EQ(summary.Text("end"), "TIME 2");
    ASSERT_FALSE(summary.IsNull("first_video_picture_seconds")) << run.out;
    EXPECT_GT(summary.Number("first_video_picture_seconds"), summary.Number("first_frame_seconds"));

    const PngFile png = PngFile::Read(picture);
    ASSERT_TRUE(png.read) << run.out;
    // Seven bars, left to right white, yellow, ..., blue, above the middle.
    const int y = png.height / 6;
    auto red = [&](int bar) { return png.At(png.width * (2 * bar + 1) / 14, y) >> 16 & 0xff; };
    auto green = [&](int bar) { return png.At(png.width * (2 * bar + 1) / 14, y) >> 8 & 0xff; };
    auto blue = [&](int bar) { return png.At(png.width * (2 * bar + 1) / 14, y) & 0xff; };
    EXPECT_GT(std::min({red(0), green(0), blue(0)}), 150u) << "white";
    EXPECT_GT(std::min(red(1), green(1)), 150u) << "yellow";
    EXPECT_LT(blue(1), 80u) << "yellow";
    EXPECT_GT(blue(6), 150u) << "blue";
    EXPECT_LT(std::max(red(6), green(6)), 80u) << "blue";
}

TEST(KestuPlay, CommandsOfTheTimelineReachTheControlScriptAndItsAnswersComeBack)
{
    ScratchFolder folder;
    const std::string script = folder.Write("answers.js",
                                            "kestu.onPause = function () { kestu.notifyPlaybackPaused(); };\n"
                                            "kestu.onSetVolume = function (v) { kestu.showNotification('vol', 'x', v); };\n"
                                            "kestu.onBack = function () { kestu.setMode(1); };\n");
    const ProgramRun run = Play({"--seconds", "60", "--until", "MODE 1", "--script", script, "--at", "0.5", "PAUSE",
                                 "--at", "1", "VOL", "40", "--at", "1.5", "BACK", "about:blank"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("summary (MODE 1)"), std::string::npos) << run.out;
    EXPECT_TRUE(HasLine(run, "> PAUSE")) << run.out;
    EXPECT_TRUE(HasLine(run, "] PAUSED")) << run.out;
    EXPECT_TRUE(HasLine(run, "] NOTIFY vol x 40")) << run.out;
    EXPECT_TRUE(HasLine(run, "] MODE 1")) << run.out;
}

TEST(KestuPlay, WritesEveryDistinctFrameItReceivedIntoTheFramesFolder)
{
    ScratchFolder folder;
    const std::string frames = folder.Path() + "/frames";
    const ProgramRun run = Play({"--seconds", "4", "--json", "--frames", frames});
    ASSERT_EQ(run.status, 0) << run.err;
    const JsonSummary summary(run);
    ASSERT_TRUE(summary.Parsed()) << run.out;
    long files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(frames)) {
        EXPECT_TRUE(PngFile::Read(entry.path().string()).read) << entry.path();
        ++files;
    }
    EXPECT_GE(summary.Int("distinct_frames"), 2) << "the demo's clip moves";
    EXPECT_GE(files, 1);
    EXPECT_EQ(files, summary.Int("frames_written"));
    EXPECT_EQ(summary.Int("frames_written") + summary.Int("frames_dropped"), summary.Int("distinct_frames"));
}

TEST(KestuPlay, SaysClearlyWhatIsWrongAndFails)
{
    ScratchFolder folder;
    const std::string emptyRun = folder.Path() + "/empty-run";
    std::filesystem::create_directory(emptyRun);
    const std::string broken = folder.Write("broken.js", "kestu.onPause = function ( {;\n");
    struct Case {
        std::vector<std::string> arguments;
        int status;
        const char* says;
    } cases[] = {
        {{"not a page"}, 3, "is not a web address or a local file"},
        {{"/no/such/page.html"}, 3, "is not a web address or a local file"},
        {{"ftp://example.com/clip"}, 3, "does not load ftp: addresses"},
        {{"http://127.0.0.1:1/"}, 3, "cannot reach it"},
        {{"--player-dir", emptyRun, "about:blank"}, 4, "no player program"},
        {{"--script", folder.Path() + "/missing.js", "about:blank"}, 5, "does not load: no such file"},
        {{"--script", broken, "about:blank"}, 5, "failed to compile"},
        {{"--at", "later", "PAUSE"}, 2, "--at wants a time"},
    };
    for (const Case& c : cases) {
        const ProgramRun run = Play(c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments.back() << "\n" << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << c.arguments.back() << "\n" << run.err;
    }
}

// kestu-play playing the demo, its frame rings' folder and the engine's
// sandbox descriptions going to runtimeFolder. Where the sandbox is made
// impossible, kestu-play runs in a mount namespace of its own whose
// /usr/bin/bwrap, the engine's, is a program that always fails (an engine
// that turned the sandbox on regardless would abort the player); that needs
// root.
ProgramRun PlayWithSandbox(const std::string& setting, bool possible, const std::string& runtimeFolder)
{
    std::vector<std::string> command = {"/usr/bin/env", "KESTU_SANDBOX=" + setting, "XDG_RUNTIME_DIR=" + runtimeFolder,
                                        KESTU_PLAY_PROGRAM, "--no-keys", "--verbose", "--json", "--seconds", "4"};
    if (!possible)
        command.insert(command.begin(), {"/usr/bin/unshare", "--mount", "--propagation", "private", "/bin/sh", "-c",
                                         "mount --bind /bin/false /usr/bin/bwrap && exec \"$@\"", "sh"});
    return ProgramRun::Of(command);
}

// Where the sandbox can start it is used (a setting that is none of the
// three is taken as the strictest, and said to be). Where it cannot, require refuses
// to play: the playback ends at once with the reason and the player does not
// crash; auto plays unconfined and says so. Either way the summary says what
// became of the sandbox, and nothing of the player's is left; with the
// sandbox on, neither are the engine's descriptions of the sandboxes of a
// player that is gone.
TEST(KestuPlay, TheSandboxIsUsedWhereItCanStartElseTheSettingDecidesAndTheSummarySays)
{
    const struct {
        const char* setting;
        bool possible;
        const char* summaryStart;
        const char* end;
        bool plays;
        const char* alsoSays;
    } cases[] = {
        {"auto", true, "on", "time up", true, ""},
        {"sometimes", true, "on", "time up", true, "KESTU_SANDBOX=sometimes is not require, auto or off; taken as require"},
        {"require", false, "refused to play: /usr/bin/bwrap cannot make its namespaces here", "playback ended", false, ""},
        {"auto", false, "off, WARNING: /usr/bin/bwrap cannot make its namespaces here", "time up", true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.setting) + (c.possible ? "" : ", no sandbox possible"));
        if (!c.possible && geteuid() != 0) {
            std::printf("skipped: hiding bubblewrap in a mount namespace needs root\n");
            continue;
        }
        ScratchFolder runtime;
        // What the engine left of the sandboxes of a player that is gone.
        const pid_t gone = fork();
        if (gone == 0)
            _exit(0);
        waitpid(gone, nullptr, 0);
        const std::string left = runtime.Path() + "/.flatpak/webkit-" + std::to_string(gone) + "-4";
        std::filesystem::create_directories(left);
        std::ofstream(left + "/bwrapinfo.json") << "{}";
        const ProgramRun run = PlayWithSandbox(c.setting, c.possible, runtime.Path());
        ASSERT_EQ(run.status, 0) << run.err;
        const JsonSummary summary(run);
        ASSERT_TRUE(summary.Parsed()) << run.out << run.err;
        EXPECT_EQ(summary.TextOrEmpty("sandbox").rfind(c.summaryStart, 0), 0u) << summary.TextOrEmpty("sandbox");
        EXPECT_NE(run.err.find(std::string("sandbox: ") + c.summaryStart), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.alsoSays), std::string::npos) << run.err;
        EXPECT_EQ(summary.Text("end"), c.end);
        EXPECT_EQ(summary.Int("distinct_frames") >= 2, c.plays) << summary.Int("distinct_frames");
        for (const char* crash : {"readPIDFromPeer", "Aborted", "Segmentation", "core dumped"})
            EXPECT_EQ(run.err.find(crash), std::string::npos) << run.err;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(runtime.Path())) {
            const std::string name = entry.path().filename().string();
            EXPECT_NE(name.rfind("kestu-tap-", 0), 0u) << entry.path() << " is left";
            if (c.possible) {
                EXPECT_NE(name.rfind("webkit-", 0), 0u) << entry.path() << " is left";
            }
        }
    }
}

} // namespace
