// Figures of a host playing through flashclient, with the real player:
//
//   host_bench playback FPS browser|element SECONDS
//       distinct frames per second reaching the host from a 1280 x 720 clip,
//       and CPU per frame of the player and of its web processes
//   host_bench startup      time from FlashOpen to the first frame (the
//                           preloader first), and of FlashClose
//   host_bench copy         one frame copy out of the frame buffer against
//                           memcpy of the same size
//   host_bench memory SECONDS
//                           resident memory of the player and of its web
//                           processes after that much playback
//
// Each prints FIGURE lines (bench/support/Figures.h); scripts/run-bench runs
// it several times and prints min/median/max. Nothing is judged.
#include "Figures.h"
#include "FrameImage.h"
#include "PlayerSession.h"
#include "ProcessTree.h"
#include "StaticSite.h"
#include "TestClips.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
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
    BenchSite(int framesPerSecond, bool renderBrowser)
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
                             : "<video id='clip' src='" + name +
                                   "' autoplay muted loop width='1280' height='720'"
                                   " style='position:absolute;left:0;top:0'></video>")
            << "</body></html>";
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
        for (const char* name : {"/index.html", "/control.js"})
            g_remove((folder + name).c_str());
        if (!clip.empty() && !g_getenv(kClipsVariable))
            g_remove(clip.c_str());
        g_rmdir(folder.c_str());
    }

    bool Ready() const { return started; }
    bool HasClip() const { return !clip.empty(); }
    std::string Page() const { return site->Url("/"); }
    std::string Script() const { return "file://" + folder + "/control.js"; }

private:
    // Clips are kept in KESTU_BENCH_CLIPS when it is set, so that repeated
    // runs make them once.
    static constexpr const char* kClipsVariable = "KESTU_BENCH_CLIPS";

    std::string Clip(int framesPerSecond) const
    {
        const char* kept = g_getenv(kClipsVariable);
        const std::string where = kept ? kept : folder;
        g_mkdir_with_parents(where.c_str(), 0755);
        const std::string path = where + "/clip-" + std::to_string(framesPerSecond) + "-" + std::to_string(kWidth) +
                                 "x" + std::to_string(kHeight) + ".webm";
        if (g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR))
            return path;
        return MakeTestClip(where, framesPerSecond, kClipSeconds, kWidth, kHeight);
    }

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

    void OnFrame()
    {
        if (!frame.CopyFrom(session.Client()))
            return;
        const uint64_t fingerprint = frame.Fingerprint();
        if (received == 0)
            firstFrame = session.Seconds();
        if (firstPicture < 0 && ShowsAPicture(frame))
            firstPicture = session.Seconds();
        if (received == 0 || fingerprint != last)
            ++distinct;
        ++received;
        last = fingerprint;
    }

    bool Open(const std::string& page, const std::string& script)
    {
        StartupParameters parameters = {{"src", Encoded(page)},
                                        {"width", std::to_string(kWidth)},
                                        {"height", std::to_string(kHeight)}};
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

int Playback(int framesPerSecond, bool renderBrowser, double seconds)
{
    const std::string mode = renderBrowser ? "browser" : "element";
    const std::string name = "playback-" + std::to_string(framesPerSecond) + "fps-" + mode;
    BenchSite site(framesPerSecond, renderBrowser);
    if (!site.Ready() || !site.HasClip())
        return 1;
    CountingHost host;
    if (!host.Open(site.Page(), site.Script()))
        return 1;
    // Playing means frames that keep changing; give the page its time.
    const bool playing = host.UpdateUntil([&] { return host.distinct >= 10; }, 30);
    const pid_t player = FindChild("pagehost");
    if (!playing || player <= 0) {
        std::printf("%s: no moving picture reached the host within 30 s (%ld frames, %ld distinct)\n", name.c_str(),
                    host.received, host.distinct);
        PrintFigure(name + ".distinct_frames_per_second", 0, "frames/s", "limit " + std::to_string(framesPerSecond));
        host.session.Close();
        return 0;
    }
    const ProcessTreeUse before = MeasureProcessTree(player);
    const long receivedBefore = host.received, distinctBefore = host.distinct;
    const Clock::time_point start = Clock::now();
    host.UpdateUntil([] { return false; }, seconds);
    const double elapsed = SecondsSince(start);
    const ProcessTreeUse after = MeasureProcessTree(player);
    host.session.Close();

    const double distinctRate = (host.distinct - distinctBefore) / elapsed;
    const double frames = std::max(1L, host.distinct - distinctBefore);
    PrintFigure(name + ".distinct_frames_per_second", distinctRate, "frames/s",
                "limit " + std::to_string(framesPerSecond) + " (the clip's rate)");
    PrintFigure(name + ".share_of_source_frames", 100.0 * distinctRate / framesPerSecond, "%",
                std::string("limit 100; target ") + (framesPerSecond <= 30 ? ">= 95" : ">= 90"));
    PrintFigure(name + ".frames_per_second_signalled", (host.received - receivedBefore) / elapsed, "frames/s");
    PrintFigure(name + ".player_cpu_per_frame", 1000 * (after.ownCpuSeconds - before.ownCpuSeconds) / frames, "ms");
    PrintFigure(name + ".web_cpu_per_frame",
                1000 * (after.descendantsCpuSeconds - before.descendantsCpuSeconds) / frames, "ms");
    PrintFigure(name + ".cpu_load", 100 * (after.ownCpuSeconds + after.descendantsCpuSeconds -
                                           before.ownCpuSeconds - before.descendantsCpuSeconds) / elapsed,
                "% of one core", "limit 200 (two cores)");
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
    host.session.Close();
    const std::string after = "after " + std::to_string(static_cast<int>(seconds)) + " s";
    PrintFigure("resident_memory.player", use.ownResidentMiB, "MiB", after);
    PrintFigure("resident_memory.web_processes", use.descendantsResidentMiB, "MiB", after);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    g_setenv("GST_PLUGIN_FEATURE_RANK", "alsasink:NONE,pulsesink:NONE,osssink:NONE,oss4sink:NONE,jackaudiosink:NONE",
             FALSE);
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "playback" && argc == 5)
        return Playback(std::atoi(argv[2]), std::string(argv[3]) == "browser", std::atof(argv[4]));
    if (mode == "startup")
        return Startup();
    if (mode == "copy")
        return Copy();
    if (mode == "memory" && argc == 3)
        return Memory(std::atof(argv[2]));
    std::fprintf(stderr, "usage: host_bench playback FPS browser|element SECONDS | startup | copy | memory SECONDS\n");
    return 2;
}
