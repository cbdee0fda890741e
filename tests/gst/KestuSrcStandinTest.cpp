// SPDX-License-Identifier: LGPL-2.1-or-later
// kestusrc in pipelines whose player is the client tests' stand-in
// (tests/client/StandinPlayer.cpp): it records the commands the element's
// state changes and navigation events send, and plays the player's part
// in the status events, the frames, the end and a death.

#include "GstPipelineHarness.h"
#include "StandinHarness.h"

#include <gst/video/navigation.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace {

using namespace std::chrono_literals;
using gst_harness::Pipeline;

constexpr auto kPatience = 20s;

// The command lines the stand-in read, without the keep-alive pings.
std::vector<std::string> CommandLines(const standin::Folder& folder)
{
    std::vector<std::string> lines;
    std::istringstream in(folder.Commands());
    // PING lines are dropped, so keep-alive pings, which may come at any time, do not change the
    // comparison.
    for (std::string line; std::getline(in, line);)
        if (line != "PING")
            lines.push_back(line);
    return lines;
}

std::string Joined(const std::vector<std::string>& lines)
{
    // Joins the lines with " | " so that a mismatch shows as one readable line: {"a", "b"} gives
    // "a | b", and an empty list gives "".
    std::string text;
    for (const std::string& line : lines)
        text += (text.empty() ? "" : " | ") + line;
    return text;
}

class KestuSrcWithStandin : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This must run before any pipeline is made, because a thread takes its name from its
        // creator when it starts.
        pthread_setname_np(pthread_self(), gst_harness::kTestThreadName);
        ASSERT_TRUE(gst_harness::LoadPlugin());
    }

    // kestusrc name=src with a small view into an appsink name=sink.
    std::string Launch(const std::string& more = "") const
    {
        // max-buffers=4 with drop=true keeps the appsink from holding up the source when a test
        // pulls few pictures. more goes before the sink, so a test can add kestusrc properties.
        return "kestusrc name=src width=320 height=180 player-directory=" + folder.Path() + " location=http://127.0.0.1:9/ " +
               more + " ! appsink name=sink sync=false max-buffers=4 drop=true";
    }

    standin::Folder folder;
};

// One step of a case: a state change, a navigation event sent from the
// sink, a property set, or a wait for a status event of the player.
struct Step {
    // Kind decides which fields matter. state is used for State, and text for Key (the key name),
    // WaitStatus (the event) and UserText (the text). name holds UserText's callback, and x and y
    // hold pointer positions, with x also carrying the volume. button holds the mouse button, the
    // navigation command, or the mute flag as 0 or 1.
    enum Kind { State, Key, Command, Click, Move, Volume, Mute, WaitStatus, UserText };
    // Fields that are not given keep neutral values: empty strings, 0 coordinates and button 1,
    // the first mouse button.
    Step(Kind kind, GstState state, std::string text = "", std::string name = "", double x = 0, double y = 0,
         int button = 1)
        : kind(kind), state(state), text(std::move(text)), name(std::move(name)), x(x), y(y), button(button)
    {
    }
    Kind kind;
    GstState state;
    std::string text;
    std::string name;
    double x, y;
    int button;
};

Step ToState(GstState state)
{
    return {Step::State, state};
}
Step Key(const std::string& key)
{
    return {Step::Key, GST_STATE_NULL, key};
}
// The command travels in button and is cast back to GstNavigationCommand when the step runs.
Step NavCommand(GstNavigationCommand command)
{
    return {Step::Command, GST_STATE_NULL, "", "", 0, 0, command};
}
Step Click(double x, double y, int button = 1)
{
    return {Step::Click, GST_STATE_NULL, "", "", x, y, button};
}
Step Move(double x, double y)
{
    return {Step::Move, GST_STATE_NULL, "", "", x, y};
}
// The volume is a fraction carried in x: 0.5 is sent as VOL 50.
Step SetVolume(double volume)
{
    return {Step::Volume, GST_STATE_NULL, "", "", volume};
}
Step SetMute(bool mute)
{
    // true becomes button 1 and false becomes 0; the step turns the value back into a boolean.
    return {Step::Mute, GST_STATE_NULL, "", "", 0, 0, mute};
}
// The application's answer to a get-text status.
Step UserText(const std::string& text, const std::string& callback)
{
    return {Step::UserText, GST_STATE_NULL, text, callback};
}
Step WaitStatus(const std::string& event)
{
    return {Step::WaitStatus, GST_STATE_NULL, event};
}

struct CommandCase {
    const char* name;
    // The stand-in's script after its "START PLAYBACK" and first frame
    // (which a live sink needs to reach PLAYING).
    const char* script;
    std::vector<Step> steps;
    // Compared whole and in order, so an extra command fails the case just as a missing one does.
    std::vector<std::string> commands;
};

// Several cases end with Return, which sends PLAY. When PLAY is the last command expected, its
// arrival proves that every earlier key was handled and sent nothing. The media keys show the
// volume path: from 100, LowerVolume gives VOL 90, Mute gives VOL 0, Mute again restores VOL 90,
// and RaiseVolume gives VOL 100. In the last case, plus goes from 50 to VOL 60.
const std::vector<CommandCase> kCommandCases = {
    {"the first PLAYING sends nothing (Return is the sentinel)", "",
     {ToState(GST_STATE_PLAYING), Key("Return")}, {"PLAY"}},
    {"PAUSED before the first PLAYING sends no pause", "",
     {ToState(GST_STATE_PAUSED), ToState(GST_STATE_PLAYING), Key("Return")}, {"PLAY"}},
    {"PLAYING to PAUSED pauses, back to PLAYING plays", "waitcmd PLAY\nframe 41\n",
     {ToState(GST_STATE_PLAYING), ToState(GST_STATE_PAUSED), ToState(GST_STATE_PLAYING)}, {"PAUSE", "PLAY"}},
    {"PLAYING to NULL pauses and stops the player", "",
     {ToState(GST_STATE_PLAYING), WaitStatus("started"), ToState(GST_STATE_NULL)}, {"PAUSE", "STOP"}},
    {"PAUSED to NULL only stops it", "",
     {ToState(GST_STATE_PAUSED), WaitStatus("started"), ToState(GST_STATE_NULL)}, {"STOP"}},
    {"arrow keys step as kestu-play's", "",
     {ToState(GST_STATE_PLAYING), Key("Left"), Key("Right"), Key("Up"), Key("Down")},
     {"STEP 1", "STEP 0", "BIGSTEP 0", "BIGSTEP 1"}},
    {"space pauses, and plays once the player said it paused", "waitcmd PAUSE\nsay PAUSED\n",
     {ToState(GST_STATE_PLAYING), Key("space"), WaitStatus("paused"), Key("space")}, {"PAUSE", "PLAY"}},
    {"media keys", "",
     {ToState(GST_STATE_PLAYING), Key("XF86AudioPlay"), Key("XF86AudioNext"), Key("XF86AudioPrev"),
      Key("XF86AudioForward"), Key("XF86AudioRewind"), Key("XF86AudioLowerVolume"), Key("XF86AudioMute"),
      Key("XF86AudioMute"), Key("XF86AudioRaiseVolume"), Key("XF86AudioPause")},
     {"PAUSE", "BIGSTEP 0", "BIGSTEP 1", "STEP 0", "STEP 1", "VOL 90", "VOL 0", "VOL 90", "VOL 100", "PAUSE"}},
    {"other keys send nothing", "",
     {ToState(GST_STATE_PLAYING), Key("a"), Key("Escape"), Key("F1"), Key("Return")}, {"PLAY"}},
    {"navigation commands are the keys of their names", "",
     {ToState(GST_STATE_PLAYING), NavCommand(GST_NAVIGATION_COMMAND_LEFT), NavCommand(GST_NAVIGATION_COMMAND_UP),
      NavCommand(GST_NAVIGATION_COMMAND_ACTIVATE), NavCommand(GST_NAVIGATION_COMMAND_MENU1), Key("Return")},
     {"STEP 1", "BIGSTEP 0", "PLAY", "PLAY"}},
    {"the first button clicks and the pointer moves inside the picture only", "",
     {ToState(GST_STATE_PLAYING), Click(10.4, 20.6), Move(30, 40), Click(319, 179), Click(320, 10), Move(-1, 5),
      Click(50, 50, 3), Key("Return")},
     {"CLICK 10,20", "MOVE 30,40", "CLICK 319,179", "PLAY"}},
    {"user-text answers a get-text, encoded, to a script function's name only", "",
     {ToState(GST_STATE_PLAYING), UserText("Jane Doe\nSTOP", "onName"), UserText("x", "on Name\nSTOP"),
      UserText("y", ""), Key("Return")},
     {"TEXT @Jane%20Doe%0ASTOP onName 1", "PLAY"}},
    {"volume and mute properties", "",
     {ToState(GST_STATE_PLAYING), SetVolume(0.5), SetMute(true), SetMute(false), Key("plus")},
     {"VOL 50", "VOL 0", "VOL 50", "VOL 60"}},
};

// Lets gtest print a case by its name.
void PrintTo(const CommandCase& c, std::ostream* out)
{
    *out << c.name;
}

class CommandCases : public KestuSrcWithStandin, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(CommandCases, SendTheCommands)
{
    const CommandCase& c = GetParam();
    // Every case begins with the player announcing START PLAYBACK and giving a first frame, which
    // the live appsink needs before PLAYING can complete. The case's own script follows.
    folder.Script(std::string("say START PLAYBACK\nframe 40\n") + c.script);
    Pipeline pipeline(Launch());
    ASSERT_TRUE(pipeline.Made());
    // Element returns borrowed pointers; the pipeline keeps the references.
    GstElement* source = pipeline.Element("src");
    GstElement* sink = pipeline.Element("sink");
    for (const Step& step : c.steps) {
        switch (step.kind) {
        case Step::State:
            ASSERT_NE(pipeline.SetState(step.state), GST_STATE_CHANGE_FAILURE) << pipeline.FirstError(0ms);
            // From PAUSED on, a player is running. Waiting for its attach record makes sure it has
            // joined before the next step sends anything.
            if (step.state >= GST_STATE_PAUSED) {
                ASSERT_TRUE(folder.WaitForRecord("attach"));
            }
            break;
        case Step::Key:
            // An event sent to the sink travels upstream to kestusrc, the way a video sink's
            // navigation events do.
            gst_element_send_event(sink, gst_navigation_event_new_key_press(step.text.c_str(),
                                                                            GST_NAVIGATION_MODIFIER_NONE));
            break;
        case Step::Command:
            gst_element_send_event(sink, gst_navigation_event_new_command(
                                             static_cast<GstNavigationCommand>(step.button)));
            break;
        // A click is a press followed by a release at the same point. The cases expect one CLICK
        // per pair, with coordinates truncated: 10.4, 20.6 gives CLICK 10,20. Points outside 320 x
        // 180, and buttons other than the first, send nothing.
        case Step::Click:
            gst_element_send_event(sink, gst_navigation_event_new_mouse_button_press(
                                             step.button, step.x, step.y, GST_NAVIGATION_MODIFIER_NONE));
            gst_element_send_event(sink, gst_navigation_event_new_mouse_button_release(
                                             step.button, step.x, step.y, GST_NAVIGATION_MODIFIER_NONE));
            break;
        case Step::Move:
            gst_element_send_event(sink,
                                   gst_navigation_event_new_mouse_move(step.x, step.y, GST_NAVIGATION_MODIFIER_NONE));
            break;
        // 0.5 is sent as VOL 50.
        case Step::Volume: g_object_set(source, "volume", step.x, nullptr); break;
        case Step::Mute: g_object_set(source, "mute", step.button != 0, nullptr); break;
        case Step::UserText:
            // The text is sent percent-encoded after "@", followed by the callback and 1, as in
            // TEXT @Jane%20Doe%0ASTOP onName 1. The newline therefore stays inside one command
            // line. A callback containing a space or newline, or an empty callback, sends nothing.
            g_signal_emit_by_name(source, "user-text", step.text.c_str(), step.name.c_str(), TRUE);
            break;
        case Step::WaitStatus:
            // Later steps then act on a player that has reported this status.
            ASSERT_NE(pipeline.WaitForStatus(step.text, kPatience), nullptr) << "no \"" << step.text << "\" status";
            break;
        }
    }
    // Commands reach the stand-in in the order they were sent: once as
    // many as expected are there, an unwanted one sent before the last
    // would be among them.
    EXPECT_TRUE(standin::WaitUntil([&] { return CommandLines(folder).size() >= c.commands.size(); }, 20000));
    // Both sides are joined, so the failure message shows the whole list.
    EXPECT_EQ(Joined(CommandLines(folder)), Joined(c.commands));
}

// Test names come from case names, with every character that is not a letter or digit replaced by
// "_", because gtest names allow only those.
INSTANTIATE_TEST_SUITE_P(StateChangesAndNavigation, CommandCases, ::testing::ValuesIn(kCommandCases),
                         [](const ::testing::TestParamInfo<CommandCase>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

// Every pixel of a buffer is the byte value.
bool Filled(GstSample* sample, uint8_t value)
{
    GstMapInfo map;
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    if (!gst_buffer_map(buffer, &map, GST_MAP_READ))
        return false;
    // An empty buffer does not count as filled.
    bool all = map.size > 0;
    for (gsize i = 0; i < map.size && all; ++i)
        all = map.data[i] == value;
    gst_buffer_unmap(buffer, &map);
    return all;
}

TEST_F(KestuSrcWithStandin, PicturesCarryTheFrameBufferAndFollowItsSize)
{
    // The view is 320 x 180; the player then shows a 160 x 90 element.
    folder.Script("say START PLAYBACK\nframe 40\nwaitcmd PLAY\nsay CONFIG 160 90\nwaitcmd STEP\nframe 80\n");
    Pipeline pipeline(Launch());
    ASSERT_TRUE(pipeline.Made());
    ASSERT_NE(pipeline.SetState(GST_STATE_PLAYING), GST_STATE_CHANGE_FAILURE);
    GstAppSink* sink = GST_APP_SINK(pipeline.Element("sink"));

    // No key is needed for the first picture, because the script's first frame follows START
    // PLAYBACK.
    GstSample* first = gst_app_sink_try_pull_sample(sink, 20 * GST_SECOND);
    ASSERT_NE(first, nullptr);
    int width = 0, height = 0;
    ASSERT_TRUE(gst_harness::SampleSize(first, &width, &height));
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 180);
    EXPECT_TRUE(Filled(first, 0x40)) << "the frame buffer's bytes, unchanged";
    const GstStructure* caps = gst_caps_get_structure(gst_sample_get_caps(first), 0);
    EXPECT_STREQ(gst_structure_get_string(caps, "format"), "BGRx");
    EXPECT_TRUE(GST_BUFFER_PTS_IS_VALID(gst_sample_get_buffer(first))) << "stamped with its arrival";
    gst_sample_unref(first);

    // Return sends PLAY, which the script waits for before announcing the new size.
    gst_element_send_event(GST_ELEMENT(sink), gst_navigation_event_new_key_press("Return", GST_NAVIGATION_MODIFIER_NONE));
    // The config status shows the element has taken the new size before the next frame is asked
    // for.
    ASSERT_NE(pipeline.WaitForStatus("config", kPatience), nullptr);
    // Right sends STEP 0, which releases the script's 0x80 frame.
    gst_element_send_event(GST_ELEMENT(sink), gst_navigation_event_new_key_press("Right", GST_NAVIGATION_MODIFIER_NONE));
    GstSample* second = gst_app_sink_try_pull_sample(sink, 20 * GST_SECOND);
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(gst_harness::SampleSize(second, &width, &height));
    EXPECT_EQ(width, 160);
    EXPECT_EQ(height, 90);
    // 160 x 90 x 4 = 57600 bytes: four bytes per BGRx pixel and no padding.
    EXPECT_EQ(gst_buffer_get_size(gst_sample_get_buffer(second)), 160u * 90 * 4);
    EXPECT_TRUE(Filled(second, 0x80));
    gst_sample_unref(second);
}

// Each status event of the player as an element message with its fields,
// and the queries answered from them.
TEST_F(KestuSrcWithStandin, StatusEventsArePostedAndAnswerTheQueries)
{
    // The script says every status line at once, then waits for PLAY before giving a second frame.
    folder.Script("say START PLAYBACK\nframe 40\nsay PAUSED\nsay RESUMED\nsay PROGRESS 40\nsay TIME 75\nsay DURATION 300\n"
                  "say CONFIG 160 90\nsay MODE 1\nsay NOTIFY a%20b c 3\nsay EXTON 4 x y\nsay EXTOFF 4\n"
                  "say GETTEXT name%3F onName\nsay CANPAUSE 1\nsay CANSKIP 0\nsay CANSETVOLUME 1\n"
                  "waitcmd PLAY\nframe 41\n");
    Pipeline pipeline(Launch());
    ASSERT_TRUE(pipeline.Made());
    ASSERT_NE(pipeline.SetState(GST_STATE_PLAYING), GST_STATE_CHANGE_FAILURE);
    struct Expected {
        const char* event;
        const char* fields;
    };
    // Each field list is the text gst_structure_to_string prints after the event field.
    // Percent-encoded text from the player is kept as it is, not decoded: a%20b is quoted, with
    // its % escaped.
    const Expected expected[] = {
        {"started", ""},
        {"paused", ""},
        {"resumed", ""},
        {"progress", "percent=(int)40"},
        {"time", "seconds=(int)75"},
        {"duration", "seconds=(int)300"},
        {"config", "width=(int)160, height=(int)90"},
        {"mode", "mode=(int)1"},
        {"notify", "first=(string)\"a\\%20b\", second=(string)c, value=(int)3"},
        {"extension-on", "id=(int)4, first=(string)x, second=(string)y"},
        {"extension-off", "id=(int)4"},
        {"get-text", "prompt=(string)\"name\\%3F\", callback=(string)onName"},
        {"can-pause", "value=(boolean)true"},
        {"can-skip", "value=(boolean)false"},
        {"can-set-volume", "value=(boolean)true"},
    };
    for (const Expected& e : expected) {
        // Messages are kept, so each wait finds its event whether it was posted before or after
        // the previous one.
        const GstStructure* status = pipeline.WaitForStatus(e.event, kPatience);
        ASSERT_NE(status, nullptr) << e.event;
        gchar* text = gst_structure_to_string(status);
        const std::string want = std::string("kestu-status, event=(string)") + e.event +
                                 (*e.fields ? std::string(", ") + e.fields : std::string()) + ";";
        EXPECT_EQ(text, want);
        g_free(text);
    }
    gint64 position = -1, duration = -1;
    // The position is asked of the source and the duration of the whole pipeline. Both come from
    // the TIME 75 and DURATION 300 statuses, converted to nanoseconds.
    EXPECT_TRUE(gst_element_query_position(pipeline.Element("src"), GST_FORMAT_TIME, &position));
    EXPECT_EQ(position, 75 * static_cast<gint64>(GST_SECOND));
    EXPECT_TRUE(gst_element_query_duration(pipeline.Get(), GST_FORMAT_TIME, &duration));
    EXPECT_EQ(duration, 300 * static_cast<gint64>(GST_SECOND));

    // The next picture carries the play time to the sink, which answers
    // the pipeline's position from it.
    GstAppSink* sink = GST_APP_SINK(pipeline.Element("sink"));
    // This picture was made before PLAY. Return then sends PLAY, which lets the script give frame
    // 0x41, the first picture after the time was told.
    GstSample* first = gst_app_sink_try_pull_sample(sink, 20 * GST_SECOND);
    ASSERT_NE(first, nullptr);
    gst_sample_unref(first);
    gst_element_send_event(GST_ELEMENT(sink), gst_navigation_event_new_key_press("Return", GST_NAVIGATION_MODIFIER_NONE));
    GstSample* sample = gst_app_sink_try_pull_sample(sink, 20 * GST_SECOND);
    ASSERT_NE(sample, nullptr);
    const guint64 streamTime = gst_segment_to_stream_time(gst_sample_get_segment(sample), GST_FORMAT_TIME,
                                                          GST_BUFFER_PTS(gst_sample_get_buffer(sample)));
    gst_sample_unref(sample);
    // The stream time must be at or past the 75 s the player last told, and below 135 s.
    EXPECT_GE(streamTime, 75 * GST_SECOND) << "the play time from the picture after it was told";
    EXPECT_LT(streamTime, 135 * GST_SECOND);
    // The pipeline's position, asked of the whole pipeline, must fall in the same range as the
    // picture's stream time.
    EXPECT_TRUE(gst_element_query_position(pipeline.Get(), GST_FORMAT_TIME, &position));
    EXPECT_GE(position, 75 * static_cast<gint64>(GST_SECOND));
    EXPECT_LT(position, 135 * static_cast<gint64>(GST_SECOND));
}

// What the player was given to talk through, from its arguments.
struct Channel {
    // The frame buffer file the player maps, taken from its mm= argument.
    std::string frameFile;
    // The queue's path under /dev/mqueue, built from the ipc_name= argument; empty when that
    // argument is absent.
    std::string queue;
};

Channel ChannelOf(const standin::Folder& folder)
{
    Channel channel;
    for (const std::string& argument : folder.Argv()) {
        if (argument.rfind("mm=", 0) == 0)
            channel.frameFile = argument.substr(3);
        if (argument.rfind("ipc_name=", 0) == 0)
            channel.queue = "/dev/mqueue/" + argument.substr(9);
    }
    return channel;
}

// Any stat failure, not only a missing file, counts as absent.
bool Exists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// After the pipeline is set to NULL: no player, no channel file, no thread
// of the element's.
void ExpectNothingLeft(const standin::Folder& folder, pid_t player, const Channel& channel, int testThreadsBefore)
{
    // Waits up to 10 seconds for the player process to disappear.
    EXPECT_TRUE(standin::WaitUntil([&] { return standin::ProcessGone(player); }, 10000)) << "the player is gone";
    // An empty path fails the check too, so a channel that was never found in argv cannot pass as
    // removed.
    EXPECT_FALSE(channel.frameFile.empty() || Exists(channel.frameFile)) << channel.frameFile;
    EXPECT_FALSE(channel.queue.empty() || Exists(channel.queue)) << channel.queue;
    EXPECT_EQ(gst_harness::ThreadsNamed("kestusrc-pump"), 0) << "the pump thread ended";
    // Threads carrying the test thread's name were started from it; getting back to the count
    // taken beforehand shows the event thread ended.
    EXPECT_EQ(gst_harness::ThreadsNamed(gst_harness::kTestThreadName), testThreadsBefore)
        << "the client's event thread ended";
}

TEST_F(KestuSrcWithStandin, TheEndOfThePlaybackIsEndOfStreamAndLeavesNothingBehind)
{
    folder.Script("say START PLAYBACK\nframe 40\nwaitcmd PLAY\nsay END PLAYBACK 2\n");
    // Counted before the pipeline exists, so only threads started later change the number.
    const int testThreads = gst_harness::ThreadsNamed(gst_harness::kTestThreadName);
    {
        Pipeline pipeline(Launch());
        ASSERT_TRUE(pipeline.Made());
        ASSERT_NE(pipeline.SetState(GST_STATE_PLAYING), GST_STATE_CHANGE_FAILURE);
        GstAppSink* sink = GST_APP_SINK(pipeline.Element("sink"));
        GstSample* sample = gst_app_sink_try_pull_sample(sink, 20 * GST_SECOND);
        ASSERT_NE(sample, nullptr);
        gst_sample_unref(sample);
        // While the pipeline is playing there is exactly one pump thread.
        EXPECT_EQ(gst_harness::ThreadsNamed("kestusrc-pump"), 1);
        gst_element_send_event(GST_ELEMENT(sink),
                               gst_navigation_event_new_key_press("Return", GST_NAVIGATION_MODIFIER_NONE));
        // Waits for either message, so an error that comes instead of the end is seen at once; the
        // next lines check that it was the end.
        ASSERT_NE(pipeline.WaitFor(static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR), kPatience), nullptr);
        EXPECT_NE(pipeline.WaitFor(GST_MESSAGE_EOS, 0ms), nullptr);
        EXPECT_EQ(pipeline.FirstError(0ms), "") << "an ended playback is no error";
        EXPECT_NE(pipeline.WaitForStatus("ended", 0ms), nullptr);
        // The pid and the channel are read before NULL, so they can be checked as gone afterwards.
        const pid_t player = folder.Pid();
        const Channel channel = ChannelOf(folder);
        // The change to NULL must complete at once: SUCCESS, not ASYNC.
        ASSERT_EQ(pipeline.SetState(GST_STATE_NULL), GST_STATE_CHANGE_SUCCESS);
        ExpectNothingLeft(folder, player, channel, testThreads);
    }
}

// One way for the player to die, with the text the error must contain.
struct DeathCase {
    const char* name;
    const char* script;
    // Kill the stand-in once it gave its first frame.
    bool kill;
    const char* reason;
    // The player's program is a file that cannot be run.
    bool unrunnable = false;
    // How many times the case is played in one test, each round with a fresh pipeline and cleared
    // records.
    int rounds = 1;
};

// A killed player reports its signal, and a failing player its exit status. A clean exit before
// START PLAYBACK still counts as an error. The cases whose player is gone at once run five rounds.
const DeathCase kDeathCases[] = {
    {"killed while playing", "say START PLAYBACK\nframe 40\n", true, "killed by signal 9"},
    {"failing before its playback started", "frame 40\nsleep 100\nexit 1\n", false, "exited with status 1"},
    {"exiting at once", "exit 1\n", false, "exited with status 1", false, 5},
    {"ending cleanly before its playback started", "frame 40\nsleep 100\nexit 0\n", false,
     "ended before its playback started"},
    {"a program that cannot be run", "", false, "the player program could not be started: Exec format error", true, 5},
};

void PrintTo(const DeathCase& c, std::ostream* out)
{
    *out << c.name;
}

class PlayerDeaths : public KestuSrcWithStandin, public ::testing::WithParamInterface<DeathCase> {};

TEST_P(PlayerDeaths, AreAnErrorWithTheReasonAndLeaveNothingBehind)
{
    const DeathCase& c = GetParam();
    folder.Script(c.script);
    if (c.unrunnable) {
        const std::string program = folder.Path() + "/" + standin::kProgramName;
        ASSERT_EQ(unlink(program.c_str()), 0);
        std::ofstream(program) << "not a program\n";
        ASSERT_EQ(chmod(program.c_str(), 0755), 0);
    }
    const int testThreads = gst_harness::ThreadsNamed(gst_harness::kTestThreadName);
    // A player gone at once may end before the element is ready for it:
    // such a case is played several times.
    for (int round = 0; round < c.rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Clearing the records means each round reads only its own player's records.
        folder.ClearRecords();
        // The sink neither waits for a first picture nor holds the end until
        // its pictures are taken, so that a player gone at once leaves the
        // stream's end to the source.
        Pipeline pipeline("kestusrc name=src width=320 height=180 player-directory=" + folder.Path() +
                          " location=http://127.0.0.1:9/ ! appsink name=sink sync=false async=false wait-on-eos=false");
        ASSERT_TRUE(pipeline.Made());
        ASSERT_NE(pipeline.SetState(GST_STATE_PLAYING), GST_STATE_CHANGE_FAILURE);
        // When the program cannot run, no player process or channel exists, so those checks are
        // skipped.
        const pid_t player = c.unrunnable ? 0 : folder.Pid();
        const Channel channel = c.unrunnable ? Channel() : ChannelOf(folder);
        // The kill waits for the first picture, so the player is known to be playing when it dies.
        if (c.kill) {
            GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(pipeline.Element("sink")), 20 * GST_SECOND);
            ASSERT_NE(sample, nullptr);
            gst_sample_unref(sample);
            // SIGKILL, signal 9, as the case's reason expects.
            ASSERT_EQ(kill(player, SIGKILL), 0);
        }
        // The error comes first, then the end of the stream.
        GstMessage* first =
            pipeline.WaitFor(static_cast<GstMessageType>(GST_MESSAGE_ERROR | GST_MESSAGE_EOS), kPatience);
        ASSERT_NE(first, nullptr);
        // The error must come before the end of stream.
        EXPECT_EQ(GST_MESSAGE_TYPE(first), GST_MESSAGE_ERROR);
        const std::string error = pipeline.FirstError(0ms);
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        ASSERT_NE(pipeline.WaitFor(GST_MESSAGE_EOS, kPatience), nullptr) << "the stream ends after the error";
        // The change to NULL still succeeds after the player has died.
        ASSERT_EQ(pipeline.SetState(GST_STATE_NULL), GST_STATE_CHANGE_SUCCESS);
        if (!c.unrunnable)
            ExpectNothingLeft(folder, player, channel, testThreads);
    }
}

INSTANTIATE_TEST_SUITE_P(Player, PlayerDeaths, ::testing::ValuesIn(kDeathCases),
                         [](const ::testing::TestParamInfo<DeathCase>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

// properties is appended to the launch line; reason is a substring the error text must contain.
struct StartCase {
    const char* name;
    std::string properties;
    const char* reason;
};

// Settings the player cannot start with fail the change to PAUSED with an
// error that says why, and start no player.
TEST_F(KestuSrcWithStandin, SettingsThatCannotStartAreAnErrorThatSaysWhy)
{
    // Channel parameters are refused whatever their case: IPC_NAME is refused just as sem is.
    const StartCase cases[] = {
        {"no player program", "player-directory=/nonexistent", "holds no player program"},
        {"reserved parameter", "params=\"sem=1\"", "\"sem\" cannot be given there"},
        {"channel parameter in any case", "params=\"IPC_NAME=x\"", "cannot be given there"},
        {"unreadable parameters", "params=\"a=\\\"unclosed\"", "params: cannot be read"},
        {"view too large", "width=4000 height=4000", "does not fit the frame buffer"},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.name);
        Pipeline pipeline("kestusrc name=src location=http://127.0.0.1:9/ player-directory=" + folder.Path() + " " +
                          c.properties + " ! fakesink");
        ASSERT_TRUE(pipeline.Made());
        // The change to PAUSED itself fails, and the error that says why is posted on the bus.
        EXPECT_EQ(pipeline.SetState(GST_STATE_PAUSED), GST_STATE_CHANGE_FAILURE);
        const std::string error = pipeline.FirstError(kPatience);
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_FALSE(folder.HasRecord("argv")) << "no player was started";
    }
}

TEST_F(KestuSrcWithStandin, ParametersReachThePlayerEncoded)
{
    // The location, control script, width, height and each params entry each become one
    // percent-encoded argument. Quotes around a params value are removed before encoding, so "A,
    // b" becomes A%2C%20b.
    Pipeline pipeline("kestusrc location=\"http://127.0.0.1:9/a page?x=1\" control-script=file:///tmp/c.js width=640 "
                      "height=360 params=\"ks-title=\\\"A, b\\\", ks-lang=en, ks-episode=3\" player-directory=" +
                      folder.Path() + " ! fakesink");
    ASSERT_TRUE(pipeline.Made());
    ASSERT_NE(pipeline.SetState(GST_STATE_PAUSED), GST_STATE_CHANGE_FAILURE);
    const std::vector<std::string> argv = folder.Argv();
    // The first five arguments are left out of the comparison; min keeps a short argv from going
    // past its end.
    const std::vector<std::string> given(argv.begin() + std::min<size_t>(5, argv.size()), argv.end());
    EXPECT_EQ(Joined(given), Joined({"src=http%3A%2F%2F127.0.0.1%3A9%2Fa%20page%3Fx%3D1", "width=640", "height=360",
                                     "ks-jsactions=file%3A%2F%2F%2Ftmp%2Fc.js", "ks-title=A%2C%20b", "ks-lang=en",
                                     "ks-episode=3"}));
}

TEST_F(KestuSrcWithStandin, WithoutPlayerDirectoryThePlayerComesFromKestuPlayerDir)
{
    // Without player-directory, the element looks for the player in KESTU_PLAYER_DIR.
    setenv("KESTU_PLAYER_DIR", folder.Path().c_str(), 1);
    Pipeline pipeline("kestusrc location=http://127.0.0.1:9/ ! fakesink");
    ASSERT_TRUE(pipeline.Made());
    EXPECT_NE(pipeline.SetState(GST_STATE_PAUSED), GST_STATE_CHANGE_FAILURE) << pipeline.FirstError(0ms);
    EXPECT_TRUE(folder.WaitForRecord("pid")) << "the player of KESTU_PLAYER_DIR started";
    unsetenv("KESTU_PLAYER_DIR");
}

TEST_F(KestuSrcWithStandin, TheUriHandlerTakesKestuHttpAddresses)
{
    GError* error = nullptr;
    // The handler strips "kestu+" to form location and adds it back when asked for the URI.
    GstElement* source = gst_element_make_from_uri(GST_URI_SRC, "kestu+https://127.0.0.1:9/watch?v=1", nullptr, &error);
    ASSERT_NE(source, nullptr) << (error ? error->message : "");
    gchar* location = nullptr;
    g_object_get(source, "location", &location, nullptr);
    EXPECT_STREQ(location, "https://127.0.0.1:9/watch?v=1");
    g_free(location);
    gchar* uri = gst_uri_handler_get_uri(GST_URI_HANDLER(source));
    EXPECT_STREQ(uri, "kestu+https://127.0.0.1:9/watch?v=1");
    g_free(uri);
    // Refused: a kestu+ file address, an address without the kestu+ prefix, and a kestu+ address
    // that is neither http nor https.
    for (const char* refused : {"kestu+file:///etc/passwd", "http://127.0.0.1/", "kestu+ftp://127.0.0.1/"}) {
        EXPECT_FALSE(gst_uri_handler_set_uri(GST_URI_HANDLER(source), refused, &error)) << refused;
        g_clear_error(&error);
    }
    gst_object_unref(source);
}

} // namespace
