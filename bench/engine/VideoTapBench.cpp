// SPDX-License-Identifier: LGPL-2.1-or-later
// The video tap's cost beside the decode limit, in one run: a bare engine
// view plays a clip with the tap loaded into its web process, this program
// reads the frames from the ring, and the CPU of the web process, this
// process (the UI side) and the X server per frame read is set beside the
// same clip decoded and converted to its size by GStreamer alone.
//   videotap_bench FPS WIDTHxHEIGHT SECONDS shown|hidden
// "hidden" hides the video element (visibility:hidden, played on by the
// engine's setting for invisible videos), so the page paints nothing of it:
// the floor of a player that takes the video from the tap alone.
// Everything runs on the main thread.
#include "BareView.h"
#include "DecodeLimit.h"
#include "Figures.h"
#include "ProcessCpu.h"
#include "ProcessTree.h"
#include "TestClips.h"
#include "VideoTapRing.h"

#include <glib/gstdio.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string ClipFor(int framesPerSecond, int width, int height, const std::string& scratch)
{
    const char* kept = g_getenv("KESTU_BENCH_CLIPS");
    const std::string where = kept ? kept : scratch;
    g_mkdir_with_parents(where.c_str(), 0755);
    const std::string path = where + "/clip-" + std::to_string(framesPerSecond) + "-" + std::to_string(width) + "x" +
                             std::to_string(height) + ".webm";
    if (g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR))
        return path;
    return MakeTestClip(where, framesPerSecond, 12, width, height);
}

} // namespace

int main(int argc, char** argv)
{
    int framesPerSecond = 0, width = 0, height = 0;
    if (argc != 5 || (framesPerSecond = std::atoi(argv[1])) <= 0 || std::sscanf(argv[2], "%dx%d", &width, &height) != 2 ||
        (std::string(argv[4]) != "shown" && std::string(argv[4]) != "hidden")) {
        std::fprintf(stderr, "usage: videotap_bench FPS WIDTHxHEIGHT SECONDS shown|hidden\n");
        return 2;
    }
    const double seconds = std::atof(argv[3]);
    const bool hidden = std::string(argv[4]) == "hidden";
    const std::string name = "videotap-" + std::to_string(framesPerSecond) + "fps-" + argv[2] + "-" + argv[4];

    gchar* made = g_dir_make_tmp("kestu-videotap-bench-XXXXXX", nullptr);
    const std::string folder = made;
    g_free(made);
    const std::string clip = ClipFor(framesPerSecond, width, height, folder);
    if (clip.empty())
        return 1;
    const DecodeCost limit = MeasureDecodeCost(clip, width, height);
    if (!limit.error.empty()) {
        std::printf("%s: the clip could not be decoded: %s\n", name.c_str(), limit.error.c_str());
        return 1;
    }
    PrintFigure(name + ".decode_limit_cpu_per_picture", limit.cpuMsPerFrame, "ms",
                "demux, decode, scale and convert to BGRx at " + std::string(argv[2]));

    // The rings are files of the bench's own folder.
    const std::string base = folder;
    g_setenv("GST_PLUGIN_PATH", KESTU_VIDEOTAP_PLUGIN_DIR, TRUE);
    g_setenv("GST_TRACERS", "kestuvideotap", TRUE);
    g_setenv("KESTU_VIDEOTAP_FOLDER", base.c_str(), TRUE);
    g_setenv("WEBKIT_GST_ALLOW_PLAYBACK_OF_INVISIBLE_VIDEOS", "1", TRUE);
    gtk_init(&argc, &argv);
    const std::string page = folder + "/index.html";
    std::ofstream(page) << "<html><body style='margin:0;background:black;overflow:hidden'><video src='file://" << clip
                        << "' autoplay muted loop width='" << width << "' height='" << height << "'"
                        << (hidden ? " style='visibility:hidden'" : "") << "></video></body></html>";
    GtkWidget* view = MakeBareView();
    GtkWidget* window = ShowOffScreen(view, std::max(width, 1280), std::max(height, 720));
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), ("file://" + page).c_str());

    videotap::RingReader reader;
    videotap::Frame frame;
    std::string error;
    const guint wake = g_timeout_add(2, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    auto readFor = [&](double duration, long* frames) {
        const Clock::time_point start = Clock::now();
        bool opened = false;
        while (SecondsSince(start) < duration) {
            g_main_context_iteration(nullptr, TRUE);
            if (!opened) {
                const std::vector<std::string> rings = videotap::ExistingRings(base);
                opened = !rings.empty() && reader.Open(rings.front(), &error);
            }
            if (opened && reader.ReadNewest(&frame))
                ++*frames;
        }
    };
    long warmUp = 0, frames = 0;
    readFor(5, &warmUp); // the page loads and playback settles
    const pid_t xServer = FindXServer();
    const double ownBefore = OwnCpuSeconds(), webBefore = ChildrenCpuSeconds("WebKitWebProces");
    const double xBefore = ProcessCpuSeconds(xServer);
    const Clock::time_point start = Clock::now();
    readFor(seconds, &frames);
    const double elapsed = SecondsSince(start);
    const double own = OwnCpuSeconds() - ownBefore, web = ChildrenCpuSeconds("WebKitWebProces") - webBefore;
    const double x = ProcessCpuSeconds(xServer) - xBefore;
    g_source_remove(wake);
    for (const std::string& name : videotap::ExistingRings(base))
        videotap::RemoveRing(name);
    gtk_widget_destroy(window);
    g_remove(page.c_str());
    g_rmdir(folder.c_str());

    if (frames == 0) {
        std::printf("%s: no frame arrived in the ring (%s)\n", name.c_str(), error.c_str());
        PrintFigure(name + ".frames_per_second", 0, "frames/s", "limit " + std::to_string(framesPerSecond));
        return 0;
    }
    const double perFrame = 1000 * (own + web + x) / frames;
    PrintFigure(name + ".frames_per_second", frames / elapsed, "frames/s",
                "limit " + std::to_string(framesPerSecond) + " (the clip's rate)");
    PrintFigure(name + ".web_cpu_per_frame", 1000 * web / frames, "ms");
    PrintFigure(name + ".reader_cpu_per_frame", 1000 * own / frames, "ms", "the UI process, reading the ring");
    PrintFigure(name + ".x_server_cpu_per_frame", 1000 * x / frames, "ms");
    PrintFigure(name + ".cpu_per_picture", perFrame, "ms",
                "limit: decode " + std::to_string(limit.cpuMsPerFrame).substr(0, 5) + " ms");
    PrintFigure(name + ".cpu_per_picture_over_decode_limit", perFrame / limit.cpuMsPerFrame, "x",
                "limit 1; target <= 4");
    return 0;
}
