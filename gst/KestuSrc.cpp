// SPDX-License-Identifier: LGPL-2.1-or-later
#include "KestuSrc.h"

#include "ClientMessages.h"
#include "KestuSrcDebug.h"
#include "KestuUriHandler.h"
#include "PlayerDirectory.h"
#include "SourceControl.h"
#include "SourcePictures.h"
#include "SourceState.h"
#include "StartupParameters.h"

#include "flashclient.h"

#include <gst/audio/streamvolume.h>

#include <algorithm>
#include <mutex>
#include <string>

// Defined here and initialised in the type registration below; other files reach it through
// KestuSrcDebug.h.
GST_DEBUG_CATEGORY(kestu_src_debug);
#define GST_CAT_DEFAULT kestu_src_debug

namespace {

// From a picture's arrival (its timestamp) to its buffer leaving the
// source: the wake-up and the one copy, with room for a loaded machine.
constexpr GstClockTime kLatency = 40 * GST_MSECOND;

// The frame buffer's pixel: one native-endian word, blue in the lowest
// byte, then green and red; the top byte means nothing for the element
// pictures the player chooses.
#define KESTU_SRC_CAPS                                                                                                 \
    "video/x-raw, format=(string)BGRx, width=(int)[1, 8192], height=(int)[1, 8192], framerate=(fraction)0/1, "       \
    "pixel-aspect-ratio=(fraction)1/1"

// The always-present source pad. Framerate 0/1 marks a variable rate, because a buffer goes out
// only when a new picture is noted.
GstStaticPadTemplate srcTemplate =
    GST_STATIC_PAD_TEMPLATE("src", GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS(KESTU_SRC_CAPS));

// Property ids; PROP_0 takes zero, which GObject reserves, so real ids start at 1.
enum {
    PROP_0,
    PROP_LOCATION,
    PROP_CONTROL_SCRIPT,
    PROP_WIDTH,
    PROP_HEIGHT,
    PROP_PARAMS,
    PROP_PLAYER_DIRECTORY,
    PROP_VOLUME,
    PROP_MUTE,
};

enum { SIGNAL_USER_TEXT, SIGNAL_COUNT };
// Filled in class_init with the id of the user-text action signal.
guint signals[SIGNAL_COUNT];

// A script function's name, as the player's get-text status gives it: it
// goes into a command line, so nothing else is taken.
bool ScriptFunctionName(const char* name)
{
    if (!name || !*name)
        return false;
    // Only ASCII letters, digits, _, $ and . pass, so player.onText passes while "on Text" or
    // "f()" fails at its first other character.
    for (const char* c = name; *c; ++c)
        if (!g_ascii_isalnum(*c) && *c != '_' && *c != '$' && *c != '.')
            return false;
    return true;
}

} // namespace

// G_DEFINE_TYPE names the parent pointer gst_kestu_src_parent_class; this alias lets the code
// write parent_class.
#define gst_kestu_src_parent_class parent_class
// Adds the URI handler and the stream-volume interfaces. The stream volume needs no functions,
// because it works through the volume and mute properties installed in class_init.
G_DEFINE_TYPE_WITH_CODE(GstKestuSrc, gst_kestu_src, GST_TYPE_PUSH_SRC,
                        G_IMPLEMENT_INTERFACE(GST_TYPE_URI_HANDLER, kestu_uri_handler::Init);
                        G_IMPLEMENT_INTERFACE(GST_TYPE_STREAM_VOLUME, nullptr);
                        GST_DEBUG_CATEGORY_INIT(kestu_src_debug, "kestusrc", 0, "web video source"))

namespace {

// gst_message_new_element takes ownership of the status structure, which is then posted on the
// bus.
void PostStatus(GstKestuSrc* self, GstStructure* status)
{
    gst_element_post_message(GST_ELEMENT(self), gst_message_new_element(GST_OBJECT(self), status));
}

// Reads the location under settingsLock, since a property set may run on another thread. It then
// posts an element error naming the failure, with the page in the debug text.
void PlayerFailed(GstKestuSrc* self, const std::string& failure)
{
    SourceState& s = *self->state;
    std::string page;
    {
        std::lock_guard<std::mutex> hold(s.settingsLock);
        page = s.location;
    }
    GST_ELEMENT_ERROR(self, RESOURCE, FAILED, ("The web player stopped: %s", failure.c_str()), ("page %s", page.c_str()));
}

} // namespace

// The session gets two callbacks bound to the element: status structures become element messages,
// and a failure becomes an element error. The video info holds the default size until the start
// reads the properties.
SourceState::SourceState(GstKestuSrc* self)
    : session({[self](GstStructure* status) { PostStatus(self, status); },
               [self](const std::string& failure) { PlayerFailed(self, failure); }})
{
    SetVideoSize(&video, kDefaultWidth, kDefaultHeight);
}

// GstBaseSrc and GstPushSrc.

static gboolean StartPlayer(GstKestuSrc* self);

// No C++ exception may cross GStreamer's C frames: one that would (a thread
// that cannot be made) fails the start with its reason, and the player is
// closed.
static gboolean gst_kestu_src_start(GstBaseSrc* base)
{
    GstKestuSrc* self = GST_KESTU_SRC(base);
    try {
        return StartPlayer(self);
    } catch (const std::exception& error) {
        self->state->session.Close();
        GST_ELEMENT_ERROR(self, RESOURCE, FAILED, ("The web player cannot be started: %s", error.what()), (nullptr));
        return FALSE;
    }
}

// Takes the settings first, then checks the environment, the start-up pairs and the player folder.
// Each check posts its own error and returns FALSE before anything is opened.
static gboolean StartPlayer(GstKestuSrc* self)
{
    SourceState& s = *self->state;
    StartupRequest request;
    std::string folder;
    {
        std::lock_guard<std::mutex> hold(s.settingsLock);
        // One snapshot under settingsLock, so a property set from another thread during the start
        // cannot mix old and new values.
        request = {s.location, s.controlScript, s.width, s.height, s.params};
        folder = s.playerDirectory.empty() ? player_directory::Default() : s.playerDirectory;
        // Resets the video info to the requested view size before any picture arrives.
        SetVideoSize(&s.video, s.width, s.height);
    }
    // Only the first character is tested: a value of 1 or 10 is rejected, while 0 or an empty
    // value is not.
    if (const char* composite = g_getenv("KESTU_USE_XCOMPOSITE"); composite && composite[0] == '1') {
        GST_ELEMENT_ERROR(self, RESOURCE, SETTINGS, ("kestusrc reads the frame buffer, and KESTU_USE_XCOMPOSITE=1 "
                                                     "asks the player for windows instead: unset it"),
                          (nullptr));
        return FALSE;
    }
    StartupPairs pairs;
    std::string error;
    if (!MakeStartupPairs(request, &pairs, &error)) {
        GST_ELEMENT_ERROR(self, RESOURCE, SETTINGS, ("%s", error.c_str()), (nullptr));
        return FALSE;
    }
    error = player_directory::Check(folder);
    if (!error.empty()) {
        GST_ELEMENT_ERROR(self, RESOURCE, NOT_FOUND, ("The web player cannot be started: %s", error.c_str()),
                          (nullptr));
        return FALSE;
    }

    // Reset to -1 and false before each open, so a previous run's values do not carry over.
    s.segmentPlayTime = -1;
    s.sentPause = false;
    std::string reason;
    // Open fills reason on failure; an empty reason is replaced below by a stock phrase.
    if (!s.session.Open(pairs, folder, &reason)) {
        GST_ELEMENT_ERROR(self, RESOURCE, OPEN_READ,
                          ("The web player could not be started from %s: %s", folder.c_str(),
                           reason.empty() ? "the client library gave no reason" : reason.c_str()),
                          ("page %s", request.location.c_str()));
        return FALSE;
    }
    GST_INFO_OBJECT(self, "playing %s with the player in %s", request.location.c_str(), folder.c_str());
    bool defaultVolume;
    {
        std::lock_guard<std::mutex> hold(s.settingsLock);
        // Read under the lock, but SendVolume runs after it is released, as in set_property.
        defaultVolume = VolumePercent(s) == 100;
    }
    if (!defaultVolume)
        SendVolume(s);
    return TRUE;
}

// Always returns TRUE; the session's Close does the whole teardown.
static gboolean gst_kestu_src_stop(GstBaseSrc* base)
{
    GST_KESTU_SRC(base)->state->session.Close();
    return TRUE;
}

// The base class calls this to interrupt create: the flushing flag wakes a Wait on the streaming
// thread, which then returns GST_FLOW_FLUSHING.
static gboolean gst_kestu_src_unlock(GstBaseSrc* base)
{
    GST_KESTU_SRC(base)->state->session.Pump().SetFlushing(true);
    return TRUE;
}

// Clears flushing, so the next Wait blocks again for a picture or the end.
static gboolean gst_kestu_src_unlock_stop(GstBaseSrc* base)
{
    GST_KESTU_SRC(base)->state->session.Pump().SetFlushing(false);
    return TRUE;
}

// Starts from the current caps. When a filter is given, the result keeps the filter's order of
// preference (INTERSECT_FIRST), and the unfiltered caps are released.
static GstCaps* gst_kestu_src_get_caps(GstBaseSrc* base, GstCaps* filter)
{
    GstCaps* caps = CurrentCaps(*GST_KESTU_SRC(base)->state);
    if (filter) {
        GstCaps* both = gst_caps_intersect_full(filter, caps, GST_CAPS_INTERSECT_FIRST);
        gst_caps_unref(caps);
        caps = both;
    }
    return caps;
}

// Stores the negotiated layout under settingsLock for the picture copy; caps that do not parse as
// video reject the negotiation.
static gboolean gst_kestu_src_set_caps(GstBaseSrc* base, GstCaps* caps)
{
    SourceState& s = *GST_KESTU_SRC(base)->state;
    GstVideoInfo info;
    if (!gst_video_info_from_caps(&info, caps))
        return FALSE;
    std::lock_guard<std::mutex> hold(s.settingsLock);
    s.video = info;
    return TRUE;
}

// Uses the downstream pool when the query offers one, else makes a video pool. The size grows to
// at least one whole frame: 1280x720 BGRx needs 1280*720*4 = 3686400 bytes.
static gboolean gst_kestu_src_decide_allocation(GstBaseSrc* base, GstQuery* query)
{
    GstCaps* caps = nullptr;
    gst_query_parse_allocation(query, &caps, nullptr);
    GstVideoInfo info;
    if (!caps || !gst_video_info_from_caps(&info, caps))
        return FALSE;
    GstBufferPool* pool = nullptr;
    guint size = 0, min = 0, max = 0;
    // When the query has a pool, its first entry is updated in place, so downstream's order of
    // pools is kept.
    const bool update = gst_query_get_n_allocation_pools(query) > 0;
    if (update)
        gst_query_parse_nth_allocation_pool(query, 0, &pool, &size, &min, &max);
    size = std::max<guint>(size, static_cast<guint>(GST_VIDEO_INFO_SIZE(&info)));
    if (!pool)
        pool = gst_video_buffer_pool_new();
    GstStructure* config = gst_buffer_pool_get_config(pool);
    gst_buffer_pool_config_set_params(config, caps, size, min, max);
    // Video meta is turned on only when downstream says it understands it.
    if (gst_query_find_allocation_meta(query, GST_VIDEO_META_API_TYPE, nullptr))
        gst_buffer_pool_config_add_option(config, GST_BUFFER_POOL_OPTION_VIDEO_META);
    gst_buffer_pool_set_config(pool, config);
    if (update)
        gst_query_set_nth_allocation_pool(query, 0, pool, size, min, max);
    else
        gst_query_add_allocation_pool(query, pool, size, min, max);
    // The query holds its own reference, so the local one is dropped before chaining to the
    // parent, which settles the final pool.
    gst_object_unref(pool);
    return GST_BASE_SRC_CLASS(parent_class)->decide_allocation(base, query);
}

// Position and duration come from the player's events scaled by GST_SECOND, so a play time of 12
// becomes 12000000000 ns. A negative value makes the query fail.
static gboolean gst_kestu_src_query(GstBaseSrc* base, GstQuery* query)
{
    SourceState& s = *GST_KESTU_SRC(base)->state;
    GstFormat format;
    switch (GST_QUERY_TYPE(query)) {
    case GST_QUERY_POSITION:
        gst_query_parse_position(query, &format, nullptr);
        if (format == GST_FORMAT_TIME && s.session.Events().PlayTime() >= 0) {
            gst_query_set_position(query, GST_FORMAT_TIME, s.session.Events().PlayTime() * GST_SECOND);
            return TRUE;
        }
        return FALSE;
    case GST_QUERY_DURATION:
        gst_query_parse_duration(query, &format, nullptr);
        if (format == GST_FORMAT_TIME && s.session.Events().Duration() >= 0) {
            gst_query_set_duration(query, GST_FORMAT_TIME, s.session.Events().Duration() * GST_SECOND);
            return TRUE;
        }
        return FALSE;
    case GST_QUERY_LATENCY:
        // Answers as live, with both bounds set to the fixed 40 ms; the parent is not asked.
        gst_query_set_latency(query, TRUE, kLatency, kLatency);
        return TRUE;
    default:
        return GST_BASE_SRC_CLASS(parent_class)->query(base, query);
    }
}

// Navigation events go to HandleNavigation first; if it takes the event, handling stops there, and
// otherwise the event falls through to the base class. An exception drops the event with a warning
// instead of crossing into GStreamer's C code.
static gboolean gst_kestu_src_event(GstBaseSrc* base, GstEvent* event)
{
    if (GST_EVENT_TYPE(event) == GST_EVENT_NAVIGATION) {
        try {
            if (HandleNavigation(GST_KESTU_SRC(base), event))
                return TRUE;
        } catch (const std::exception& error) {
            GST_WARNING_OBJECT(base, "a navigation event was lost: %s", error.what());
            return FALSE;
        }
    }
    return GST_BASE_SRC_CLASS(parent_class)->event(base, event);
}

static GstFlowReturn CreateBuffer(GstKestuSrc* self, GstBuffer** out);

// The same exception guard as start, around the picture loop; an escaped exception becomes an
// element error and GST_FLOW_ERROR.
static GstFlowReturn gst_kestu_src_create(GstPushSrc* push, GstBuffer** out)
{
    GstKestuSrc* self = GST_KESTU_SRC(push);
    try {
        return CreateBuffer(self, out);
    } catch (const std::exception& error) {
        GST_ELEMENT_ERROR(self, RESOURCE, FAILED, ("The web player's picture was lost: %s", error.what()), (nullptr));
        return GST_FLOW_ERROR;
    }
}

// Loops until TakePicture gives a real flow result. GST_FLOW_CUSTOM_SUCCESS from it means no
// buffer was made this time, so the loop waits for the next noted picture.
static GstFlowReturn CreateBuffer(GstKestuSrc* self, GstBuffer** out)
{
    SourceState& s = *self->state;
    for (;;) {
        std::string failure;
        switch (s.session.Pump().Wait(&failure)) {
        case FramePump::Outcome::Flushing: return GST_FLOW_FLUSHING;
        case FramePump::Outcome::Ended: return GST_FLOW_EOS;
        case FramePump::Outcome::Failed: return GST_FLOW_ERROR; // posted when it ended
        case FramePump::Outcome::Frame: break;
        }
        // Stamped with the pipeline's running time at wake-up; that is the arrival time kLatency
        // counts from.
        const GstFlowReturn result = TakePicture(self, RunningTimeNow(GST_ELEMENT(self)), out);
        if (result != GST_FLOW_CUSTOM_SUCCESS)
            return result;
    }
}

// The parent runs first, so the base class's start or stop has already happened. Nothing is sent
// when that failed or when no player is open, as on NULL to READY.
static GstStateChangeReturn gst_kestu_src_change_state(GstElement* element, GstStateChange transition)
{
    SourceState& s = *GST_KESTU_SRC(element)->state;
    const GstStateChangeReturn result = GST_ELEMENT_CLASS(parent_class)->change_state(element, transition);
    if (result == GST_STATE_CHANGE_FAILURE || !s.session.IsOpen())
        return result;
    // The page starts playing by itself when it is opened: the first
    // PLAYING sends nothing, and a PLAY only undoes a PAUSE sent here.
    if (transition == GST_STATE_CHANGE_PLAYING_TO_PAUSED) {
        FlashPause(s.session.Client());
        s.sentPause = true;
    } else if (transition == GST_STATE_CHANGE_PAUSED_TO_PLAYING && s.sentPause) {
        FlashPlay(s.session.Client());
        s.sentPause = false;
    }
    return result;
}

// The answer to the player's get-text status: the text (plain, encoded
// here) for the script function callback.
static void gst_kestu_src_user_text(GstKestuSrc* self, const gchar* text, const gchar* callback, gboolean flag)
{
    SourceState& s = *self->state;
    // A bad name is only warned about, even while the session is open.
    if (!ScriptFunctionName(callback)) {
        GST_WARNING_OBJECT(self, "user-text: \"%s\" is not a script function's name", callback ? callback : "");
        return;
    }
    if (!s.session.IsOpen())
        return;
    // No reserved characters are allowed and UTF-8 is escaped too, so "a b,c" becomes a%20b%2Cc.
    gchar* encoded = g_uri_escape_string(text ? text : "", nullptr, FALSE);
    FlashUserText(s.session.Client(), encoded, callback, flag);
    g_free(encoded);
}

// GObject.

static void gst_kestu_src_set_property(GObject* object, guint id, const GValue* value, GParamSpec* spec)
{
    GstKestuSrc* self = GST_KESTU_SRC(object);
    SourceState& s = *self->state;
    // A null string reads as empty, so unsetting location stores an empty string.
    auto text = [value] { return std::string(g_value_get_string(value) ? g_value_get_string(value) : ""); };
    // Set inside the lock but acted on after it, so SendVolume never runs under settingsLock.
    bool volumeChanged = false;
    {
        std::lock_guard<std::mutex> hold(s.settingsLock);
        switch (id) {
        case PROP_LOCATION: s.location = text(); break;
        case PROP_CONTROL_SCRIPT: s.controlScript = text(); break;
        case PROP_WIDTH: s.width = g_value_get_int(value); break;
        case PROP_HEIGHT: s.height = g_value_get_int(value); break;
        case PROP_PARAMS: s.params = text(); break;
        case PROP_PLAYER_DIRECTORY: s.playerDirectory = text(); break;
        case PROP_VOLUME:
            s.volume = g_value_get_double(value);
            volumeChanged = true;
            break;
        case PROP_MUTE:
            s.mute = g_value_get_boolean(value);
            volumeChanged = true;
            break;
        default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, spec); break;
        }
    }
    if (volumeChanged)
        SendVolume(s);
}

static void gst_kestu_src_get_property(GObject* object, guint id, GValue* value, GParamSpec* spec)
{
    SourceState& s = *GST_KESTU_SRC(object)->state;
    std::lock_guard<std::mutex> hold(s.settingsLock);
    switch (id) {
    // An empty string reads back as NULL, the same as the unset default.
    case PROP_LOCATION: g_value_set_string(value, s.location.empty() ? nullptr : s.location.c_str()); break;
    case PROP_CONTROL_SCRIPT:
        g_value_set_string(value, s.controlScript.empty() ? nullptr : s.controlScript.c_str());
        break;
    case PROP_WIDTH: g_value_set_int(value, s.width); break;
    case PROP_HEIGHT: g_value_set_int(value, s.height); break;
    case PROP_PARAMS: g_value_set_string(value, s.params.empty() ? nullptr : s.params.c_str()); break;
    case PROP_PLAYER_DIRECTORY:
        g_value_set_string(value, s.playerDirectory.empty() ? nullptr : s.playerDirectory.c_str());
        break;
    case PROP_VOLUME: g_value_set_double(value, s.volume); break;
    case PROP_MUTE: g_value_set_boolean(value, s.mute); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, spec); break;
    }
}

// Deletes the C++ state, running its destructors, before chaining to the parent's finalize.
static void gst_kestu_src_finalize(GObject* object)
{
    GstKestuSrc* self = GST_KESTU_SRC(object);
    delete self->state;
    self->state = nullptr;
    G_OBJECT_CLASS(parent_class)->finalize(object);
}

// The state is made with new because GObject allocates the C struct without running C++
// constructors. Live mode means the base class produces only in PLAYING, and time format puts
// segments in nanoseconds.
static void gst_kestu_src_init(GstKestuSrc* self)
{
    self->state = new SourceState(self);
    GstBaseSrc* base = GST_BASE_SRC(self);
    gst_base_src_set_live(base, TRUE);
    gst_base_src_set_format(base, GST_FORMAT_TIME);
}

static void gst_kestu_src_class_init(GstKestuSrcClass* klass)
{
    GObjectClass* object = G_OBJECT_CLASS(klass);
    GstElementClass* element = GST_ELEMENT_CLASS(klass);
    GstBaseSrcClass* base = GST_BASE_SRC_CLASS(klass);
    GstPushSrcClass* push = GST_PUSH_SRC_CLASS(klass);

    object->set_property = gst_kestu_src_set_property;
    object->get_property = gst_kestu_src_get_property;
    object->finalize = gst_kestu_src_finalize;
    // Class init runs once per process, which is all that Route needs.
    client_messages::Route();

    // What the start reads can change only until then; the sound at any time.
    const auto flags = static_cast<GParamFlags>(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | GST_PARAM_MUTABLE_READY);
    const auto playingFlags =
        static_cast<GParamFlags>(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | GST_PARAM_MUTABLE_PLAYING);
    g_object_class_install_property(
        object, PROP_LOCATION,
        g_param_spec_string("location", "Location",
                            "The page to play (http:// or https:// address); read when the element starts", nullptr,
                            flags));
    g_object_class_install_property(
        object, PROP_CONTROL_SCRIPT,
        g_param_spec_string("control-script", "Control script",
                            "Address of the site's control script (file://, http:// or https://); when empty the "
                            "player looks one up for the page",
                            nullptr, flags));
    // Limited to the range 16 to kMaxSide; the default sizes also seed the video info in the
    // SourceState constructor.
    g_object_class_install_property(
        object, PROP_WIDTH,
        g_param_spec_int("width", "Width",
                         "Width of the player's view in pixels; the pictures have the size of the video element "
                         "the player chooses in it",
                         16, kMaxSide, kDefaultWidth, flags));
    g_object_class_install_property(object, PROP_HEIGHT,
                                    g_param_spec_int("height", "Height", "Height of the player's view in pixels", 16,
                                                     kMaxSide, kDefaultHeight, flags));
    g_object_class_install_property(
        object, PROP_PARAMS,
        g_param_spec_string("params", "Parameters",
                            "Further start-up parameters of the player, as GstStructure fields without a name: "
                            "name=value, name=\"value, with a comma\" (for example ks-title=\"My show\", ks-lang=en); "
                            "values are plain text, the element URL-encodes them; src, width, height and "
                            "ks-jsactions come from the properties",
                            nullptr, flags));
    g_object_class_install_property(
        object, PROP_PLAYER_DIRECTORY,
        g_param_spec_string("player-directory", "Player directory",
                            "The player's run directory; when empty: KESTU_PLAYER_DIR, else the one installed beside "
                            "the plugin (../kestu from its folder), else the build tree's",
                            nullptr, flags));
    // Controllable, so a controller may drive it while playing; each set reaches the player
    // through SendVolume in set_property.
    g_object_class_install_property(
        object, PROP_VOLUME,
        g_param_spec_double("volume", "Volume",
                            "The page's sound volume, 0 to 1 (the player plays the sound through the system's sound "
                            "server)",
                            0.0, 1.0, 1.0, static_cast<GParamFlags>(playingFlags | GST_PARAM_CONTROLLABLE)));
    g_object_class_install_property(
        object, PROP_MUTE, g_param_spec_boolean("mute", "Mute", "Silences the page's sound", FALSE, playingFlags));

    // An action signal: the application emits it by name with the text, the callback name and the
    // flag, and the class handler runs; it returns nothing.
    signals[SIGNAL_USER_TEXT] = g_signal_new_class_handler(
        "user-text", G_TYPE_FROM_CLASS(klass), static_cast<GSignalFlags>(G_SIGNAL_RUN_LAST | G_SIGNAL_ACTION),
        G_CALLBACK(gst_kestu_src_user_text), nullptr, nullptr, nullptr, G_TYPE_NONE, 3, G_TYPE_STRING, G_TYPE_STRING,
        G_TYPE_BOOLEAN);

    gst_element_class_set_static_metadata(
        element, "Web video source", "Source/Video/Network",
        "Plays the video of a web page with the Kestu player and gives its pictures as raw video; the player's "
        "status events are posted as kestu-status element messages",
        "Kestu developers");
    gst_element_class_add_static_pad_template(element, &srcTemplate);
    // Replaces change_state so that pause and play are sent after the parent's handling.
    element->change_state = gst_kestu_src_change_state;

    base->start = gst_kestu_src_start;
    base->stop = gst_kestu_src_stop;
    base->unlock = gst_kestu_src_unlock;
    base->unlock_stop = gst_kestu_src_unlock_stop;
    base->get_caps = gst_kestu_src_get_caps;
    base->set_caps = gst_kestu_src_set_caps;
    base->decide_allocation = gst_kestu_src_decide_allocation;
    base->query = gst_kestu_src_query;
    base->event = gst_kestu_src_event;
    // Only create is set on GstPushSrc; the buffer and its running-time stamp come through
    // TakePicture.
    push->create = gst_kestu_src_create;
}
