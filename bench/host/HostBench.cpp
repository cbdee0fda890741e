// SPDX-License-Identifier: LGPL-2.1-or-later
// Figures of a host playing through flashclient, with the real player:
//
//   host_bench playback FPS browser|element SECONDS [WIDTHxHEIGHT] [mse] [subtitles] [bar|spinner]
//       distinct pictures per second reaching the host from a clip of that
//       size (1280 x 720 by default) in a video element of the same size
//       (with "mse", played through Media Source: the page appends the clip
//       to a SourceBuffer again and again, as a live stream; with
//       "subtitles", the video shows a captions track with a new cue every
//       three seconds; with "bar", a still translucent control bar with
//       text lies over the video; with "spinner", a translucent spinner
//       that turns at every frame of the page)
//       (the view is 1280 x 720, or the element's size when larger); CPU per
//       picture of the player, its web processes and the X server, beside
//       the decode limit (the same clip decoded and converted to the
//       picture's size, measured first in the same run); frame signals per
//       new picture; the 95th percentile of the interval between new
//       pictures beside the clip's frame interval
//   host_bench decode FPS WIDTHxHEIGHT
//       the decode limit alone
//   host_bench gstsrc FPS SECONDS
//       distinct pictures per second and CPU per picture of the same
//       1280 x 720 clip played through `kestusrc ! fakesink` and, in the
//       same run, through the library by a host of its own (as playback
//       does); CPU counts the player, its web processes, the X server and
//       this process (the element's or the host's copy)
//   host_bench startup      time from FlashOpen to the first frame (the
//                           preloader first), and of FlashClose
//   host_bench firstvideo   time from FlashOpen to the first picture of a
//                           60 fps 1280 x 720 video, beside a bare engine
//                           view loading the same page to its first video
//                           picture and, where Chromium is installed, a cold
//                           headless Chromium from its start to the first
//                           video frame it shows of the same page, in the
//                           same run
//   host_bench close CYCLES FlashClose of a playing video to the player's
//                           end, median and worst over that many cycles,
//                           with the player's steps in the slowest
//   host_bench copy         one frame copy out of the frame buffer against
//                           memcpy of the same size
//   host_bench memory SECONDS
//                           resident memory of the player and of its web
//                           processes after that much playback
//   host_bench sandbox SECONDS
//                           the engine's sandbox off, then on, in one run:
//                           time from FlashOpen to the first frame and to
//                           the first video picture, and the memory of the
//                           player and of everything below it (the sandbox's
//                           launchers included) after that much playback;
//                           with the load average at the start
//
// Each prints FIGURE lines (bench/support/Figures.h); scripts/run-bench runs
// it several times and prints min/median/max. Nothing is judged.
#include "DecodeLimit.h"
#include "Figures.h"
#include "FrameImage.h"
#include "HeadlessChromium.h"
#include "MappingMemory.h"
#include "PlayerSession.h"
#include "PlayersRing.h"
#include "ProcessCpu.h"
#include "ProcessTree.h"
#include "StaticSite.h"
#include "TestClips.h"
#include "VideoTapRing.h"

#include <glib.h>
#include <gst/gst.h>
#include <fcntl.h>
#include <linux/futex.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <glib/gstdio.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

struct Size {
    int width = kWidth;
    int height = kHeight;
    std::string Text() const { return std::to_string(width) + "x" + std::to_string(height); }
};

// The view holds the element; it is never smaller than 1280 x 720.
Size ViewFor(Size element)
{
    return {std::max(element.width, kWidth), std::max(element.height, kHeight)};
}

bool ParseSize(const char* text, Size* size)
{
    return std::sscanf(text, "%dx%d", &size->width, &size->height) == 2 && size->width > 0 && size->height > 0;
}
constexpr int kUpdateMicroseconds = 5000;
constexpr int kClipSeconds = 12;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A folder with a page that plays one clip over the whole 1280 x 720 view,
// and the control script that puts the player in the mode asked for.
class BenchSite {
public:
    BenchSite(int framesPerSecond, bool renderBrowser, Size element = Size(), bool mediaSource = false,
              bool subtitles = false, const std::string& over = std::string())
        : element(element)
    {
        gchar* made = g_dir_make_tmp("kestu-host-bench-XXXXXX", nullptr);
        folder = made;
        g_free(made);
        if (framesPerSecond > 0)
            clip = Clip(framesPerSecond);
        const std::string name = clip.empty() ? std::string() : "clip.webm";
        if (!clip.empty()) {
            link = folder + "/" + name;
            if (symlink(clip.c_str(), link.c_str()) != 0)
                link.clear();
        }
        std::ofstream(folder + "/index.html")
            << "<html><body style='margin:0;background:black;overflow:hidden'>"
            << (name.empty() ? std::string()
                             : "<video id='clip'" + (mediaSource ? std::string() : " src='" + name + "' loop") +
                                   " autoplay muted width='" + std::to_string(element.width) +
                                   "' height='" + std::to_string(element.height) + "'"
                                   " style='position:absolute;left:0;top:0'>" +
                                   (subtitles ? "<track kind='captions' srclang='en' src='cues.vtt'>" : "") + "</video>" +
                                   FirstFrameProbe())
            << (name.empty() || !mediaSource ? std::string() : MediaSourceFeed(name))
            << (subtitles ? "<script>document.getElementById('clip').textTracks[0].mode = 'showing';</script>" : "")
            << Over(over, element) << "</body></html>";
        if (subtitles)
            std::ofstream(folder + "/cues.vtt") << Cues();
        // Without a preloader the picture has the page's size from the start.
        // In render-browser mode the page is painted as often as the clip
        // changes and the player keeps the page rather than choose the
        // video; otherwise the player's own choice shows the video.
        std::ofstream(folder + "/control.js")
            << "kestu.preloader = '';\n"
            << (renderBrowser ? "kestu.renderBrowser = true;\nkestu.autoChoosePlayer = false;\nkestu.browserFps = " +
                                    std::to_string(std::max(framesPerSecond, 1)) + ";\n"
                              : std::string());
        site.reset(new StaticSite(folder, "127.0.0.1"));
        std::string error;
        started = site->Start(&error);
        if (!started)
            std::fprintf(stderr, "cannot serve the bench page: %s\n", error.c_str());
    }
    ~BenchSite()
    {
        site.reset();
        if (!link.empty())
            g_remove(link.c_str());
        for (const char* name : {"/index.html", "/control.js", "/cues.vtt"})
            g_remove((folder + name).c_str());
        if (!clip.empty() && !g_getenv(kClipsVariable))
            g_remove(clip.c_str());
        g_rmdir(folder.c_str());
    }

    bool Ready() const { return started; }
    bool HasClip() const { return !clip.empty(); }
    std::string Page() const { return site->Url("/"); }
    std::string Script() const { return "file://" + folder + "/control.js"; }
    std::string ClipPath() const { return clip; }

private:
    // Logs the video's first frame shown to the console, for the page's
    // address with kFirstFrameProbeQuery only (a headless Chromium's; the
    // player and the bare view load the page without it).
    static std::string FirstFrameProbe()
    {
        return std::string("<script>if (location.search == '") + kFirstFrameProbeQuery +
               "') document.getElementById('clip').requestVideoFrameCallback(function () { console.log('" +
               kFirstFrameMessage + "'); });</script>";
    }

    // What lies over the video: a still translucent bar, or a spinner that
    // turns at every frame of the page.
    static std::string Over(const std::string& over, Size element)
    {
        if (over == "bar")
            return "<div style='position:absolute;left:0;top:" + std::to_string(element.height - 80) +
                   "px;width:" + std::to_string(element.width) +
                   "px;height:80px;background:linear-gradient(rgba(0,0,0,0.2),rgba(0,0,0,0.7));color:#fff;"
                   "font:bold 28px sans-serif;line-height:80px;text-indent:40px'>&#9654; 12:34 / 45:00</div>";
        if (over == "spinner")
            return "<style>@keyframes turn{to{transform:rotate(360deg)}}</style>"
                   "<div style='position:absolute;left:" +
                   std::to_string(element.width / 2 - 40) + "px;top:" + std::to_string(element.height / 2 - 40) +
                   "px;width:64px;height:64px;border:8px solid rgba(255,255,255,0.3);border-top-color:rgba(255,255,255,0.9);"
                   "border-radius:50%;animation:turn 1s linear infinite'></div>";
        return std::string();
    }

    // A cue every three seconds for ten minutes, each shown for two.
    static std::string Cues()
    {
        std::string text = "WEBVTT\n\n";
        char line[96];
        for (int cue = 0; cue < 200; ++cue) {
            const int start = cue * 3;
            std::snprintf(line, sizeof line, "%02d:%02d.000 --> %02d:%02d.000\nLine %d of the film's subtitles\n\n",
                          start / 60, start % 60, (start + 2) / 60, (start + 2) % 60, cue + 1);
            text += line;
        }
        return text;
    }

    // Appends the clip to the video's SourceBuffer in sequence whenever
    // less than four seconds lie ahead, and removes what was played long ago.
    static std::string MediaSourceFeed(const std::string& clip)
    {
        return "<script>\n"
               "var video = document.getElementById('clip'), source = new MediaSource(), fetching = false;\n"
               "video.src = URL.createObjectURL(source);\n"
               "source.addEventListener('sourceopen', function () {\n"
               "  var buffer = source.addSourceBuffer('video/webm; codecs=\"vp8\"');\n"
               "  buffer.mode = 'sequence';\n"
               "  function feed() {\n"
               "    if (buffer.updating || fetching) return;\n"
               "    var ranges = buffer.buffered, now = video.currentTime;\n"
               "    if (ranges.length && ranges.end(ranges.length - 1) - now > 4) {\n"
               "      if (now > 30 && ranges.start(0) < now - 20) buffer.remove(0, now - 15);\n"
               "      return;\n"
               "    }\n"
               "    fetching = true;\n"
               "    fetch('" + clip + "').then(function (a) { return a.arrayBuffer(); }).then(function (data) {\n"
               "      fetching = false; buffer.appendBuffer(data);\n"
               "    });\n"
               "  }\n"
               "  buffer.addEventListener('updateend', feed);\n"
               "  setInterval(feed, 250);\n"
               "  feed();\n"
               "});\n"
               "</script>";
    }

    // Clips are kept in KESTU_BENCH_CLIPS when it is set, so that repeated
    // runs make them once.
    static constexpr const char* kClipsVariable = "KESTU_BENCH_CLIPS";

    std::string Clip(int framesPerSecond) const
    {
        const char* kept = g_getenv(kClipsVariable);
        const std::string where = kept ? kept : folder;
        g_mkdir_with_parents(where.c_str(), 0755);
        const std::string path = where + "/clip-" + std::to_string(framesPerSecond) + "-" + element.Text() + ".webm";
        if (g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR))
            return path;
        return MakeTestClip(where, framesPerSecond, kClipSeconds, element.width, element.height);
    }

    Size element;
    std::string folder;
    std::string clip;
    std::string link;
    std::unique_ptr<StaticSite> site;
    bool started = false;
};

std::string Encoded(const std::string& value)
{
    gchar* escaped = g_uri_escape_string(value.c_str(), nullptr, FALSE);
    std::string text = escaped;
    g_free(escaped);
    return text;
}

// A figure's name holds no spaces.
std::string FigureName(std::string text)
{
    for (char& c : text) {
        if (c == ' ' || c == '|')
            c = '_';
    }
    return text;
}

// A frame of one colour throughout is an empty page, not yet a picture.
bool ShowsAPicture(const FrameImage& frame)
{
    const uint32_t* pixels = reinterpret_cast<const uint32_t*>(frame.pixels.data());
    const size_t count = frame.pixels.size() / 4;
    return std::any_of(pixels, pixels + count, [&](uint32_t pixel) { return pixel != pixels[0]; });
}

// A host that counts frames and tells distinct ones apart.
struct CountingHost {
    PlayerSession session{[this] { OnFrame(); }};
    FrameImage frame;
    long received = 0;
    long distinct = 0;
    uint64_t last = 0;
    double firstFrame = -1;
    double firstPicture = -1;
    std::vector<double> newPictureTimes; // seconds, of every distinct frame

    void OnFrame()
    {
        if (!frame.CopyFrom(session.Client()))
            return;
        const uint64_t fingerprint = frame.Fingerprint();
        if (received == 0)
            firstFrame = session.Seconds();
        if (firstPicture < 0 && ShowsAPicture(frame))
            firstPicture = session.Seconds();
        if (received == 0 || fingerprint != last) {
            ++distinct;
            newPictureTimes.push_back(session.Seconds());
        }
        ++received;
        last = fingerprint;
    }

    bool Open(const std::string& page, const std::string& script, Size view = Size())
    {
        StartupParameters parameters = {{"src", Encoded(page)},
                                        {"width", std::to_string(view.width)},
                                        {"height", std::to_string(view.height)}};
        if (!script.empty())
            parameters.emplace_back("ks-jsactions", Encoded(script));
        return session.Open(KESTU_BENCH_RUN_DIR, parameters);
    }

    // Updates until done() or the time is up; false on time-out.
    template <typename Done>
    bool UpdateUntil(Done done, double seconds)
    {
        const Clock::time_point start = Clock::now();
        while (!done()) {
            if (SecondsSince(start) > seconds)
                return false;
            session.Update(kUpdateMicroseconds);
        }
        return true;
    }
};

// The same clip decoded and converted to the picture's size by GStreamer
// alone; printed, and answered as the floor of CPU per picture.
double DecodeLimit(const std::string& name, const std::string& clip, Size picture)
{
    const DecodeCost cost = MeasureDecodeCost(clip, picture.width, picture.height);
    if (!cost.error.empty()) {
        std::printf("%s: the clip could not be decoded: %s\n", name.c_str(), cost.error.c_str());
        return 0;
    }
    PrintFigure(name + ".decode_limit_cpu_per_picture", cost.cpuMsPerFrame, "ms",
                "demux, decode, scale and convert to BGRx at " + picture.Text() + ", " +
                    std::to_string(cost.frames) + " frames, no clock");
    return cost.cpuMsPerFrame;
}

double Percentile95(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(0.95 * values.size()))];
}

int Playback(int framesPerSecond, bool renderBrowser, double seconds, Size element, bool mediaSource, bool subtitles,
             const std::string& over)
{
    const std::string mode = renderBrowser ? "browser" : "element";
    const std::string name = "playback-" + std::to_string(framesPerSecond) + "fps-" + mode +
                             (element.width == kWidth && element.height == kHeight ? "" : "-" + element.Text()) +
                             (mediaSource ? "-mse" : "") + (subtitles ? "-subtitles" : "") +
                             (over.empty() ? "" : "-" + over);
    const Size view = ViewFor(element);
    BenchSite site(framesPerSecond, renderBrowser, element, mediaSource, subtitles, over);
    if (!site.Ready() || !site.HasClip())
        return 1;
    // The picture the host receives: the page in render-browser mode, the
    // element otherwise.
    const Size picture = renderBrowser ? view : element;
    const double limit = DecodeLimit(name, site.ClipPath(), picture);

    CountingHost host;
    if (!host.Open(site.Page(), site.Script(), view))
        return 1;
    // Playing means frames that keep changing; give the page its time.
    const bool playing = host.UpdateUntil([&] { return host.distinct >= 10; }, 30);
    const pid_t player = FindChild("pagehost");
    const pid_t xServer = FindXServer();
    if (!playing || player <= 0) {
        std::printf("%s: no moving picture reached the host within 30 s (%ld frames, %ld distinct)\n", name.c_str(),
                    host.received, host.distinct);
        PrintFigure(name + ".distinct_frames_per_second", 0, "frames/s", "limit " + std::to_string(framesPerSecond));
        host.session.Close();
        return 0;
    }
    if (xServer <= 0)
        std::printf("%s: the X server was not found; its CPU is left out\n", name.c_str());
    const ProcessTreeUse before = MeasureProcessTree(player);
    const double xBefore = ProcessCpuSeconds(xServer);
    const long receivedBefore = host.received, distinctBefore = host.distinct;
    const size_t timesBefore = host.newPictureTimes.size();
    const Clock::time_point start = Clock::now();
    host.UpdateUntil([] { return false; }, seconds);
    const double elapsed = SecondsSince(start);
    const ProcessTreeUse after = MeasureProcessTree(player);
    const double xAfter = ProcessCpuSeconds(xServer);
    const int width = host.session.Listener().Width(), height = host.session.Listener().Height();
    host.session.Close();

    const double distinctRate = (host.distinct - distinctBefore) / elapsed;
    const double frames = std::max(1L, host.distinct - distinctBefore);
    const double playerMs = 1000 * (after.ownCpuSeconds - before.ownCpuSeconds) / frames;
    const double webMs = 1000 * (after.descendantsCpuSeconds - before.descendantsCpuSeconds) / frames;
    const double xMs = 1000 * (xAfter - xBefore) / frames;
    const double totalMs = playerMs + webMs + xMs;
    std::vector<double> intervals;
    for (size_t i = std::max<size_t>(timesBefore, 1); i < host.newPictureTimes.size(); ++i)
        intervals.push_back(1000 * (host.newPictureTimes[i] - host.newPictureTimes[i - 1]));

    if (width != picture.width || height != picture.height)
        std::printf("%s: the host received %d x %d pictures, not %s\n", name.c_str(), width, height,
                    picture.Text().c_str());
    PrintFigure(name + ".distinct_frames_per_second", distinctRate, "frames/s",
                "limit " + std::to_string(framesPerSecond) + " (the clip's rate)");
    PrintFigure(name + ".share_of_source_frames", 100.0 * distinctRate / framesPerSecond, "%",
                std::string("limit 100; target ") + (framesPerSecond <= 30 ? ">= 95" : ">= 90"));
    PrintFigure(name + ".frames_per_second_signalled", (host.received - receivedBefore) / elapsed, "frames/s");
    PrintFigure(name + ".frame_signals_per_new_picture",
                static_cast<double>(host.received - receivedBefore) / frames, "signals", "limit 1");
    PrintFigure(name + ".new_picture_interval_p95", Percentile95(intervals), "ms",
                "limit " + std::to_string(1000.0 / framesPerSecond).substr(0, 5) + " (the clip's frame interval)");
    PrintFigure(name + ".player_cpu_per_frame", playerMs, "ms");
    PrintFigure(name + ".web_cpu_per_frame", webMs, "ms");
    PrintFigure(name + ".x_server_cpu_per_frame", xMs, "ms");
    PrintFigure(name + ".cpu_per_picture", totalMs, "ms",
                "limit: decode " + std::to_string(limit).substr(0, 5) + " ms (player + web processes + X server)");
    if (limit > 0)
        PrintFigure(name + ".cpu_per_picture_over_decode_limit", totalMs / limit, "x", "limit 1; target <= 4");
    PrintFigure(name + ".cpu_load", 100 * (after.ownCpuSeconds + after.descendantsCpuSeconds -
                                           before.ownCpuSeconds - before.descendantsCpuSeconds + xAfter - xBefore) /
                                        elapsed,
                "% of one core", "limit 200 (two cores)");
    return 0;
}

// The futex word of the frame ring the player reads; null when the player
// holds no ring.
struct PlayersFrameSignal {
    int file = -1;
    void* mapped = MAP_FAILED;

    explicit PlayersFrameSignal(pid_t player)
    {
        file = OpenPlayersRing(player, nullptr);
        if (file >= 0)
            mapped = mmap(nullptr, sizeof(videotap::RingHeader), PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);
    }
    ~PlayersFrameSignal()
    {
        if (mapped != MAP_FAILED)
            munmap(mapped, sizeof(videotap::RingHeader));
        if (file >= 0)
            close(file);
    }
    uint32_t* Word()
    {
        return mapped == MAP_FAILED
                   ? nullptr
                   : reinterpret_cast<uint32_t*>(&static_cast<videotap::RingHeader*>(mapped)->frameSignal);
    }
};

// The player's own CPU while a tapped 60 fps video plays, first as it is,
// then while a writer wakes the ring's futex in a tight loop, as a page that
// took over its process could.
int WakeFlood(double seconds)
{
    const std::string name = "wake-flood-60fps-element";
    BenchSite site(60, false);
    if (!site.Ready() || !site.HasClip())
        return 1;
    CountingHost host;
    if (!host.Open(site.Page(), site.Script(), ViewFor(Size())))
        return 1;
    const bool playing = host.UpdateUntil([&] { return host.distinct >= 10; }, 30);
    const pid_t player = FindChild("pagehost");
    PlayersFrameSignal signal(player);
    if (!playing || !signal.Word()) {
        std::printf("%s: no tapped video played within 30 s\n", name.c_str());
        host.session.Close();
        return 0;
    }
    auto playerLoad = [&](const char* phase) {
        const ProcessTreeUse before = MeasureProcessTree(player);
        const long distinctBefore = host.distinct;
        const Clock::time_point start = Clock::now();
        host.UpdateUntil([] { return false; }, seconds);
        const double elapsed = SecondsSince(start);
        const ProcessTreeUse after = MeasureProcessTree(player);
        PrintFigure(name + "." + phase + ".distinct_frames_per_second", (host.distinct - distinctBefore) / elapsed,
                    "frames/s", "limit 60");
        const double load = 100 * (after.ownCpuSeconds - before.ownCpuSeconds) / elapsed;
        PrintFigure(name + "." + phase + ".player_cpu_load", load, "% of one core");
        return load;
    };
    const double quiet = playerLoad("quiet");
    std::atomic<bool> stop{false};
    std::thread waker([&] {
        while (!stop.load(std::memory_order_relaxed))
            syscall(SYS_futex, signal.Word(), FUTEX_WAKE, INT32_MAX, nullptr, nullptr, 0);
    });
    const double flooded = playerLoad("flooded");
    stop = true;
    waker.join();
    host.session.Close();
    PrintFigure(name + ".player_cpu_added_by_the_flood", flooded - quiet, "% of one core", "target <= 5");
    return 0;
}

#ifdef KESTU_BENCH_GST_PLUGIN
// CPU seconds of the whole path a picture takes: the player and its web
// processes, the X server, and this process.
struct PathCpu {
    pid_t player = -1;
    pid_t xServer = -1;

    double Seconds() const
    {
        const ProcessTreeUse tree = MeasureProcessTree(player);
        return tree.ownCpuSeconds + tree.descendantsCpuSeconds + ProcessCpuSeconds(xServer) + OwnCpuSeconds();
    }
};

struct PathFigures {
    bool playing = false;
    double picturesPerSecond = 0;
    double cpuMsPerPicture = 0;
};

// Distinct pictures reaching a fakesink through kestusrc.
struct FakesinkCount {
    std::atomic<long> distinct{0};
    uint64_t last = 0;

    static void OnHandoff(GstElement*, GstBuffer* buffer, GstPad*, gpointer data)
    {
        auto* count = static_cast<FakesinkCount*>(data);
        GstMapInfo map;
        if (!gst_buffer_map(buffer, &map, GST_MAP_READ))
            return;
        // FNV-1a over 64-bit words, as the host's frame fingerprint.
        uint64_t hash = 1469598103934665603ull;
        for (gsize i = 0; i + 8 <= map.size; i += 8) {
            uint64_t word;
            std::memcpy(&word, map.data + i, 8);
            hash = (hash ^ word) * 1099511628211ull;
        }
        gst_buffer_unmap(buffer, &map);
        if (count->distinct == 0 || hash != count->last)
            ++count->distinct;
        count->last = hash;
    }
};

PathFigures PlayThroughLibrary(BenchSite& site, double seconds)
{
    PathFigures figures;
    CountingHost host;
    if (!host.Open(site.Page(), site.Script()))
        return figures;
    figures.playing = host.UpdateUntil([&] { return host.distinct >= 10; }, 30);
    const PathCpu cpu{FindChild("pagehost"), FindXServer()};
    if (figures.playing && cpu.player > 0) {
        const long before = host.distinct;
        const double cpuBefore = cpu.Seconds();
        const Clock::time_point start = Clock::now();
        host.UpdateUntil([] { return false; }, seconds);
        const double elapsed = SecondsSince(start);
        const double pictures = std::max(1L, host.distinct - before);
        figures.picturesPerSecond = (host.distinct - before) / elapsed;
        figures.cpuMsPerPicture = 1000 * (cpu.Seconds() - cpuBefore) / pictures;
    }
    host.session.Close();
    return figures;
}

PathFigures PlayThroughElement(BenchSite& site, double seconds, std::string* error)
{
    PathFigures figures;
    GError* failure = nullptr;
    GstPlugin* plugin = gst_plugin_load_file(KESTU_BENCH_GST_PLUGIN, &failure);
    if (!plugin) {
        *error = std::string("cannot load the plugin: ") + (failure ? failure->message : "?");
        g_clear_error(&failure);
        return figures;
    }
    gst_object_unref(plugin);
    const std::string launch = "kestusrc location=" + site.Page() + " control-script=" + site.Script() +
                               " player-directory=" KESTU_BENCH_RUN_DIR
                               " ! fakesink name=sink signal-handoffs=true sync=false";
    GstElement* pipeline = gst_parse_launch(launch.c_str(), &failure);
    if (!pipeline) {
        *error = std::string("cannot make the pipeline: ") + (failure ? failure->message : "?");
        g_clear_error(&failure);
        return figures;
    }
    FakesinkCount count;
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
    g_signal_connect(sink, "handoff", G_CALLBACK(FakesinkCount::OnHandoff), &count);
    gst_object_unref(sink);
    if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        *error = "the pipeline did not start";
    } else {
        const Clock::time_point started = Clock::now();
        while (count.distinct < 10 && SecondsSince(started) < 30)
            g_usleep(10000);
        figures.playing = count.distinct >= 10;
        const PathCpu cpu{FindChild("pagehost"), FindXServer()};
        if (figures.playing && cpu.player > 0) {
            const long before = count.distinct;
            const double cpuBefore = cpu.Seconds();
            const Clock::time_point start = Clock::now();
            g_usleep(static_cast<gulong>(seconds * 1e6));
            const double elapsed = SecondsSince(start);
            const long after = count.distinct;
            figures.picturesPerSecond = (after - before) / elapsed;
            figures.cpuMsPerPicture = 1000 * (cpu.Seconds() - cpuBefore) / std::max(1L, after - before);
        }
    }
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return figures;
}

int GstSource(int framesPerSecond, double seconds)
{
    gst_init(nullptr, nullptr);
    const std::string name = "gstsrc-" + std::to_string(framesPerSecond) + "fps";
    BenchSite site(framesPerSecond, false);
    if (!site.Ready() || !site.HasClip())
        return 1;
    const PathFigures library = PlayThroughLibrary(site, seconds);
    std::string error;
    const PathFigures element = PlayThroughElement(site, seconds, &error);
    if (!error.empty())
        std::printf("%s: %s\n", name.c_str(), error.c_str());
    if (!library.playing)
        std::printf("%s: no moving picture reached the library's host within 30 s\n", name.c_str());
    if (!element.playing)
        std::printf("%s: no moving picture reached the fakesink within 30 s\n", name.c_str());
    PrintFigure(name + ".library.pictures_per_second", library.picturesPerSecond, "pictures/s",
                "limit " + std::to_string(framesPerSecond) + " (the clip's rate)");
    PrintFigure(name + ".kestusrc.pictures_per_second", element.picturesPerSecond, "pictures/s",
                "beside the library's " + std::to_string(library.picturesPerSecond).substr(0, 5));
    PrintFigure(name + ".library.cpu_per_picture", library.cpuMsPerPicture, "ms",
                "player + web processes + X server + host");
    PrintFigure(name + ".kestusrc.cpu_per_picture", element.cpuMsPerPicture, "ms",
                "beside the library's " + std::to_string(library.cpuMsPerPicture).substr(0, 5) + " ms");
    return 0;
}
#endif

int Decode(int framesPerSecond, Size picture)
{
    BenchSite site(framesPerSecond, false, picture);
    if (!site.Ready() || !site.HasClip())
        return 1;
    DecodeLimit("decode-" + std::to_string(framesPerSecond) + "fps-" + picture.Text(), site.ClipPath(), picture);
    return 0;
}

// Seconds from starting a bare engine view on the page to its first video
// picture; negative when it showed none.
double BareEngineFirstPicture(const std::string& page, Size view, bool sandboxed)
{
    const std::string program = std::string(KESTU_BENCH_DIR) + "/bare_view_first_picture";
    const std::string width = std::to_string(view.width), height = std::to_string(view.height);
    const char* argv[] = {program.c_str(), page.c_str(), width.c_str(), height.c_str(),
                          sandboxed ? "sandboxed" : nullptr, nullptr};
    const Clock::time_point start = Clock::now();
    gchar* out = nullptr;
    gint status = 1;
    GError* error = nullptr;
    if (!g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, &out, nullptr,
                      &status, &error)) {
        std::printf("firstvideo: cannot run the bare engine view: %s\n", error->message);
        g_error_free(error);
        return -1;
    }
    const double seconds = SecondsSince(start);
    const bool shown = out && std::strncmp(out, "picture", 7) == 0;
    g_free(out);
    return shown ? seconds : -1;
}

// The player's steps (KESTU_TIMELINE_MARKS, player/TimelineMarks.h) as
// figures: seconds from a host call to each, in the order the player took
// them.
class TimelineMarks {
public:
    TimelineMarks()
    {
        gchar* made = nullptr;
        const int fd = g_file_open_tmp("kestu-timeline-XXXXXX", &made, nullptr);
        if (fd >= 0)
            close(fd);
        path = made ? made : "";
        g_free(made);
        if (!path.empty())
            g_setenv("KESTU_TIMELINE_MARKS", path.c_str(), TRUE);
    }
    ~TimelineMarks()
    {
        g_unsetenv("KESTU_TIMELINE_MARKS");
        if (!path.empty())
            g_remove(path.c_str());
    }

    // Forgets the steps marked so far.
    void Clear() const { std::ofstream truncating(path, std::ios::trunc); }

    // Each step and its seconds after since, in the order the player took
    // them.
    std::vector<std::pair<std::string, double>> Read(Clock::time_point since) const
    {
        const long long sinceMicroseconds =
            std::chrono::duration_cast<std::chrono::microseconds>(since.time_since_epoch()).count();
        std::vector<std::pair<std::string, double>> steps;
        std::ifstream file(path);
        for (std::string line; std::getline(file, line);) {
            const size_t space = line.find(' ');
            if (space != std::string::npos)
                steps.emplace_back(line.substr(space + 1), (std::atoll(line.c_str()) - sinceMicroseconds) / 1e6);
        }
        return steps;
    }

    static void Print(const std::string& prefix, const std::vector<std::pair<std::string, double>>& steps,
                      const std::string& sinceWhat)
    {
        int order = 0;
        for (const auto& [step, seconds] : steps) {
            char number[16];
            std::snprintf(number, sizeof number, "%02d_", ++order);
            PrintFigure(prefix + number + FigureName(step), seconds, "s", "after " + sinceWhat);
        }
    }

private:
    std::string path;
};

// A cold headless Chromium's start to its first video frame of the page,
// and the player's first picture over it; where none is installed, a line
// that says so.
void ChromiumFirstVideo(const std::string& page, double playerFirstPicture)
{
    constexpr double kDeadlineSeconds = 30;
    const std::string program = InstalledChromium();
    if (program.empty()) {
        std::printf("firstvideo: no Chromium installed (/usr/bin/chromium, /usr/bin/chromium-browser), "
                    "so no cold headless Chromium beside the player\n");
        return;
    }
    const ChromiumFirstFrame chromium = MeasureChromiumFirstFrame(program, page, kWidth, kHeight, kDeadlineSeconds);
    if (chromium.leftBehind > 0)
        std::printf("firstvideo: %d process(es) of the headless Chromium would not end\n", chromium.leftBehind);
    if (chromium.seconds < 0) {
        std::printf("firstvideo: %s: %s\n", chromium.command.c_str(), chromium.error.c_str());
        return;
    }
    PrintFigure("first_video_picture.chromium_cold", chromium.seconds, "s",
                "spawn to the first requestVideoFrameCallback: " + chromium.command);
    PrintFigure("first_video_picture.open_to_host_over_chromium", playerFirstPicture / chromium.seconds, "x",
                "target <= 0.6");
}

int FirstVideo()
{
    constexpr int kFramesPerSecond = 60;
    BenchSite site(kFramesPerSecond, false);
    if (!site.Ready() || !site.HasClip())
        return 1;
    const double engine = BareEngineFirstPicture(site.Page(), Size(), false);
    if (engine < 0)
        std::printf("firstvideo: the bare engine view showed no video picture\n");
    // The player's web process runs in the engine's sandbox; so does this
    // view's, for the share of the difference that is the sandbox's.
    const double sandboxedEngine = BareEngineFirstPicture(site.Page(), Size(), true);
    TimelineMarks marks;
    CountingHost host;
    const Clock::time_point opened = Clock::now();
    if (!host.Open(site.Page(), site.Script()))
        return 1;
    if (!host.UpdateUntil([&] { return host.firstPicture >= 0; }, 60)) {
        std::printf("firstvideo: no video picture reached the host within 60 s\n");
        host.session.Close();
        return 0;
    }
    host.session.Close();
    TimelineMarks::Print("first_video_picture.step.", marks.Read(opened), "FlashOpen");
    if (engine >= 0)
        PrintFigure("first_video_picture.engine_alone", engine, "s", "a bare engine view, start to first picture");
    PrintFigure("first_video_picture.open_to_host", host.firstPicture, "s",
                engine >= 0 ? "limit: the engine alone, " + std::to_string(engine).substr(0, 5) + " s" : "");
    if (engine >= 0)
        PrintFigure("first_video_picture.over_engine_alone", host.firstPicture - engine, "s", "target <= 0.1");
    if (sandboxedEngine >= 0) {
        PrintFigure("first_video_picture.engine_alone_sandboxed", sandboxedEngine, "s",
                    "the bare view with its web process in the engine's sandbox");
        PrintFigure("first_video_picture.over_engine_alone_sandboxed", host.firstPicture - sandboxedEngine, "s",
                    "target <= 0.1");
    }
    ChromiumFirstVideo(site.Page(), host.firstPicture);
    return 0;
}

int Startup()
{
    BenchSite site(0, false);
    if (!site.Ready())
        return 1;
    CountingHost host;
    // The page itself, with the player's preloader shown first.
    if (!host.Open(site.Page(), std::string()))
        return 1;
    if (!host.UpdateUntil([&] { return host.received > 0; }, 15))
        std::printf("startup: no frame within 15 s of FlashOpen\n");
    else
        PrintFigure("open_to_first_frame", host.firstFrame, "s", "target < 1.5");
    if (host.UpdateUntil([&] { return host.firstPicture >= 0; }, 15))
        PrintFigure("open_to_preloader_painted", host.firstPicture, "s", "the first frame that is not one colour");
    host.UpdateUntil([&] { return host.session.Listener().Started(); }, 30);
    host.UpdateUntil([] { return false; }, 1);
    PrintFigure("close", host.session.Close(), "s", "target < 0.3");
    return 0;
}

// FlashClose, from a playing video to the player's end, over cycles of
// FlashOpen and FlashClose in one host; the steps of the slowest close.
int Close(int cycles)
{
    BenchSite site(30, false);
    if (!site.Ready() || !site.HasClip())
        return 1;
    TimelineMarks marks;
    std::vector<double> closes;
    double slowest = -1;
    std::vector<std::pair<std::string, double>> slowestSteps;
    for (int cycle = 0; cycle < cycles; ++cycle) {
        CountingHost host;
        if (!host.Open(site.Page(), site.Script()))
            return 1;
        if (!host.UpdateUntil([&] { return host.firstPicture >= 0; }, 60)) {
            std::printf("close: no video picture reached the host within 60 s\n");
            host.session.Close();
            continue;
        }
        marks.Clear();
        const Clock::time_point closing = Clock::now();
        const double seconds = host.session.Close();
        closes.push_back(seconds);
        if (seconds > slowest) {
            slowest = seconds;
            slowestSteps = marks.Read(closing);
        }
    }
    if (closes.empty())
        return 0;
    TimelineMarks::Print("close.slowest.step.", slowestSteps, "FlashClose");
    std::sort(closes.begin(), closes.end());
    PrintFigure("close.median", closes[closes.size() / 2], "s",
                "target <= 0.1, " + std::to_string(closes.size()) + " closes of a playing video");
    PrintFigure("close.worst", closes.back(), "s", "target <= 0.2");
    return 0;
}

double MedianMilliseconds(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

int Copy()
{
    BenchSite site(0, false);
    if (!site.Ready())
        return 1;
    CountingHost host;
    if (!host.Open(site.Page(), site.Script()) ||
        !host.UpdateUntil([&] { return host.session.Listener().Width() == kWidth; }, 30)) {
        std::printf("copy: the picture did not become %d x %d\n", kWidth, kHeight);
        return 0;
    }
    constexpr int kCopies = 200;
    std::vector<double> copies, plain;
    FrameImage frame;
    for (int i = 0; i < kCopies; ++i) {
        const Clock::time_point start = Clock::now();
        frame.CopyFrom(host.session.Client());
        copies.push_back(SecondsSince(start) * 1000);
    }
    std::vector<uint8_t> target(frame.pixels.size());
    for (int i = 0; i < kCopies; ++i) {
        const Clock::time_point start = Clock::now();
        std::memcpy(target.data(), frame.pixels.data(), frame.pixels.size());
        plain.push_back(SecondsSince(start) * 1000);
    }
    host.session.Close();
    const double memcpyMs = MedianMilliseconds(plain);
    PrintFigure("frame_copy_1280x720", MedianMilliseconds(copies), "ms",
                "limit: memcpy of the same size, " + std::to_string(memcpyMs).substr(0, 5) + " ms");
    PrintFigure("memcpy_1280x720", memcpyMs, "ms");
    PrintFigure("frame_copy_over_memcpy", MedianMilliseconds(copies) / memcpyMs, "x", "target <= 2");
    return 0;
}

std::string ProcessLabel(const ProcessMemory& process, pid_t player)
{
    if (process.pid == player)
        return "player";
    if (process.name.rfind("WebKitWebProc", 0) == 0)
        return "web_process";
    if (process.name.rfind("WebKitNetwork", 0) == 0)
        return "network_process";
    return process.name;
}

// PSS of the player and of each process below it while the clip plays, and
// of each library or kind of memory in each that holds 1 MiB or more.
int Memory(double seconds)
{
    BenchSite site(30, false);
    if (!site.Ready() || !site.HasClip())
        return 1;
    CountingHost host;
    if (!host.Open(site.Page(), site.Script()))
        return 1;
    host.UpdateUntil([] { return false; }, seconds);
    const pid_t player = FindChild("pagehost");
    const ProcessTreeUse use = MeasureProcessTree(player);
    const std::vector<ProcessMemory> processes = MeasureProcessMemory(player);
    std::vector<std::pair<std::string, std::map<std::string, double>>> libraries;
    for (const ProcessMemory& process : processes)
        libraries.emplace_back(ProcessLabel(process, player), PssByMapping(process.pid));
    host.session.Close();
    const std::string after = "after " + std::to_string(static_cast<int>(seconds)) + " s";
    PrintFigure("resident_memory.player", use.ownResidentMiB, "MiB", after);
    PrintFigure("resident_memory.web_processes", use.descendantsResidentMiB, "MiB", after);
    double total = 0;
    for (const ProcessMemory& process : processes) {
        PrintFigure("pss." + ProcessLabel(process, player), process.proportionalMiB, "MiB",
                    "anonymous " + std::to_string(static_cast<int>(process.anonymousMiB)) + " MiB");
        total += process.proportionalMiB;
    }
    PrintFigure("pss.player_and_engine_processes", total, "MiB", "target <= 200, " + after);
    for (const auto& [label, groups] : libraries) {
        std::vector<std::pair<double, std::string>> largest;
        for (const auto& [group, mib] : groups) {
            if (mib >= 1)
                largest.emplace_back(mib, group);
        }
        std::sort(largest.rbegin(), largest.rend());
        for (const auto& [mib, group] : largest)
            PrintFigure("pss." + label + "." + FigureName(group), mib, "MiB");
    }
    return 0;
}

// The first figure of /proc/loadavg; -1 when it cannot be read.
double LoadAverage()
{
    double load = -1;
    std::ifstream("/proc/loadavg") >> load;
    return load;
}

int Sandbox(double seconds)
{
    BenchSite site(30, false);
    if (!site.Ready() || !site.HasClip())
        return 1;
    PrintFigure("sandbox.load_average", LoadAverage(), "load", "1-minute load average at the start");
    // "require": a sandbox that cannot start ends the playback rather than
    // be measured as on.
    for (const char* setting : {"off", "require"}) {
        const std::string name = std::string("sandbox_") + (std::strcmp(setting, "off") == 0 ? "off" : "on");
        g_setenv("KESTU_SANDBOX", setting, TRUE);
        CountingHost host;
        if (!host.Open(site.Page(), site.Script()))
            return 1;
        if (!host.UpdateUntil([&] { return host.firstPicture >= 0 || host.session.Listener().Ended(); }, 60) ||
            host.firstPicture < 0) {
            std::printf("%s: no video picture reached the host within 60 s\n", name.c_str());
            host.session.Close();
            continue;
        }
        host.UpdateUntil([] { return false; }, seconds);
        const pid_t player = FindChild("pagehost");
        const ProcessTreeUse use = MeasureProcessTree(player);
        double proportional = 0;
        for (const ProcessMemory& process : MeasureProcessMemory(player))
            proportional += process.proportionalMiB;
        host.session.Close();
        const std::string after = "after " + std::to_string(static_cast<int>(seconds)) + " s";
        PrintFigure(name + ".open_to_first_frame", host.firstFrame, "s");
        PrintFigure(name + ".open_to_first_video_picture", host.firstPicture, "s");
        PrintFigure(name + ".resident_memory.player", use.ownResidentMiB, "MiB", after);
        PrintFigure(name + ".resident_memory.below_player", use.descendantsResidentMiB, "MiB",
                    after + ", web processes and sandbox launchers");
        PrintFigure(name + ".proportional_memory.tree", proportional, "MiB", after + ", PSS of the player and below");
    }
    g_unsetenv("KESTU_SANDBOX");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    g_setenv("GST_PLUGIN_FEATURE_RANK", "alsasink:NONE,pulsesink:NONE,osssink:NONE,oss4sink:NONE,jackaudiosink:NONE",
             FALSE);
    const std::string mode = argc > 1 ? argv[1] : "";
    Size size;
    // Trailing words of playback: "mse", "subtitles", "bar" or "spinner".
    bool mediaSource = false, subtitles = false;
    std::string over;
    int sized = argc;
    for (; sized > 5; --sized) {
        const std::string word = argv[sized - 1];
        if (word == "mse")
            mediaSource = true;
        else if (word == "subtitles")
            subtitles = true;
        else if (word == "bar" || word == "spinner")
            over = word;
        else
            break;
    }
    if (mode == "playback" && (sized == 5 || (sized == 6 && ParseSize(argv[5], &size))))
        return Playback(std::atoi(argv[2]), std::string(argv[3]) == "browser", std::atof(argv[4]), size, mediaSource,
                        subtitles, over);
#ifdef KESTU_BENCH_GST_PLUGIN
    if (mode == "gstsrc" && argc == 4)
        return GstSource(std::atoi(argv[2]), std::atof(argv[3]));
#endif
    if (mode == "decode" && argc == 4 && ParseSize(argv[3], &size))
        return Decode(std::atoi(argv[2]), size);
    if (mode == "firstvideo")
        return FirstVideo();
    if (mode == "startup")
        return Startup();
    if (mode == "close" && argc == 3)
        return Close(std::atoi(argv[2]));
    if (mode == "copy")
        return Copy();
    if (mode == "memory" && argc == 3)
        return Memory(std::atof(argv[2]));
    if (mode == "sandbox" && argc == 3)
        return Sandbox(std::atof(argv[2]));
    if (mode == "wakeflood" && argc == 3)
        return WakeFlood(std::atof(argv[2]));
    std::fprintf(stderr, "usage: host_bench playback FPS browser|element SECONDS [WIDTHxHEIGHT] [mse] [subtitles] [bar|spinner] | decode FPS WIDTHxHEIGHT | "
                         "gstsrc FPS SECONDS | startup | firstvideo | close CYCLES | copy | memory SECONDS | sandbox SECONDS | "
                         "wakeflood SECONDS\n");
    return 2;
}
