// SPDX-License-Identifier: LGPL-2.1-or-later
#include "TestClips.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <cstdio>

// Makes the clip at 320 x 180, then renames it to clip-FPS.webm without the size; empty if the
// clip cannot be made or the rename fails.
std::string MakeTestClip(const std::string& directory, int framesPerSecond, int seconds)
{
    const std::string path = MakeTestClip(directory, framesPerSecond, seconds, 320, 180);
    const std::string named = directory + "/clip-" + std::to_string(framesPerSecond) + ".webm";
    return !path.empty() && g_rename(path.c_str(), named.c_str()) == 0 ? named : std::string();
}

std::string MakeTestClip(const std::string& directory, int framesPerSecond, int seconds, int width, int height)
{
    std::string path = directory + "/clip-" + std::to_string(framesPerSecond) + "-" + std::to_string(width) + "x" +
                       std::to_string(height) + ".webm";
    std::string caps = "video/x-raw,width=" + std::to_string(width) + ",height=" + std::to_string(height) +
                       ",framerate=" + std::to_string(framesPerSecond) + "/1";
    // fps × seconds buffers give a clip of the asked length, e.g. 30 × 12 = 360 frames.
    std::string buffers = "num-buffers=" + std::to_string(framesPerSecond * seconds);
    std::string location = "location=" + path;
    // The pipeline runs videotestsrc, then the caps, vp8enc, webmmux and filesink, one element,
    // property or link to each argv entry.
    const char* argv[] = {"gst-launch-1.0", "-q",   "videotestsrc", buffers.c_str(), "pattern=ball", "!",
                          caps.c_str(),     "!",    "vp8enc",       "deadline=1",    "!",            "webmmux",
                          "!",              "filesink", location.c_str(), nullptr};
    gint status = 1;
    GError* error = nullptr;
    // Runs to completion, found through PATH; its output is not captured.
    if (!g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr,
                      nullptr, &status, &error)) {
        std::fprintf(stderr, "cannot run gst-launch-1.0: %s\n", error->message);
        g_error_free(error);
        return {};
    }
    // Only a zero exit status yields the path; a failed pipeline yields an empty string.
    return g_spawn_check_wait_status(status, nullptr) ? path : std::string();
}
