// SPDX-License-Identifier: LGPL-2.1-or-later
// The tap in a real web process: a bare engine view plays a clip with the
// plugin loaded through the environment, moving frames of the clip's size
// arrive in the ring, and the ring's writer goes with the video's player.
#include "VideoTapRing.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>
#include <glib/gstdio.h>

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <set>

namespace {

using Clock = std::chrono::steady_clock;

class PlayingView {
public:
    explicit PlayingView(const std::string& page)
    {
        WebKitWebsitePolicies* policies =
            webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr);
        view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "website-policies", policies, nullptr));
        g_object_unref(policies);
        WebKitSettings* settings = webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view));
        webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
        webkit_settings_set_media_playback_requires_user_gesture(settings, FALSE);
        // Media plays only in a mapped window; off screen like the player's.
        window = gtk_window_new(GTK_WINDOW_POPUP);
        gtk_window_set_default_size(GTK_WINDOW(window), 640, 360);
        gtk_window_move(GTK_WINDOW(window), -5000, -5000);
        gtk_container_add(GTK_CONTAINER(window), view);
        gtk_widget_show_all(window);
        webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), page.c_str());
    }
    ~PlayingView() { gtk_widget_destroy(window); }

    void RunScript(const std::string& script)
    {
        webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(view), script.c_str(), static_cast<gssize>(script.size()),
                                            nullptr, nullptr, nullptr, nullptr, nullptr);
    }

private:
    GtkWidget* window = nullptr;
    GtkWidget* view = nullptr;
};

// However the test ends, the rings of its base go.
struct RingsRemovedAtEnd {
    std::string base;
    ~RingsRemovedAtEnd()
    {
        for (const std::string& name : videotap::ExistingRings(base))
            videotap::RemoveRing(name);
    }
};

TEST(VideoTapPlayback, MovingFramesOfTheClipArriveInTheRingWhichNamesTheClipUntilThePlayerGoes)
{
    // The page and the rings share a fresh folder.
    gchar* folder = g_dir_make_tmp("kestu-videotap-XXXXXX", nullptr);
    const std::string base = folder;
    g_setenv("GST_PLUGIN_PATH", KESTU_VIDEOTAP_PLUGIN_DIR, TRUE);
    g_setenv("GST_TRACERS", "kestuvideotap", TRUE);
    g_setenv("KESTU_VIDEOTAP_FOLDER", base.c_str(), TRUE);
    gtk_init(nullptr, nullptr);

    const std::string page = std::string(folder) + "/index.html";
    std::ofstream(page) << "<html><body style='margin:0;background:black'><video id='clip' src='file://" KESTU_VIDEOTAP_CLIP
                           "' autoplay muted loop width='320' height='180'></video></body></html>";
    {
        const RingsRemovedAtEnd removed{base};
        PlayingView playing("file://" + page);
        videotap::RingReader reader;
        videotap::Frame frame;
        std::set<std::vector<uint8_t>> distinct;
        uint64_t lastNumber = 0;
        bool opened = false;
        std::string error;
        // The ring is read whenever the main loop wakes, at least every 5 ms.
        const guint wake = g_timeout_add(5, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(60);
        while (distinct.size() < 10 && Clock::now() < deadline) {
            g_main_context_iteration(nullptr, TRUE);
            const std::vector<std::string> rings = videotap::ExistingRings(base);
            if (!opened && !rings.empty())
                opened = reader.Open(rings.front(), &error);
            if (opened && reader.ReadNewest(&frame)) {
                ASSERT_GT(frame.number, lastNumber);
                lastNumber = frame.number;
                ASSERT_EQ(frame.width, 320u);
                ASSERT_EQ(frame.height, 180u);
                ASSERT_EQ(frame.stride, 320u * 4);
                ASSERT_EQ(frame.pixels.size(), 320u * 180 * 4);
                distinct.insert(frame.pixels);
            }
        }
        g_source_remove(wake);
        ASSERT_TRUE(opened) << "no ring appeared: " << error;
        EXPECT_GE(distinct.size(), 10u) << "frames read: " << lastNumber;
        videotap::Source source;
        ASSERT_TRUE(reader.ReadSource(&source));
        EXPECT_EQ(source.address, "file://" KESTU_VIDEOTAP_CLIP) << "the ring names the media it shows";
        EXPECT_EQ(source.pipeline.rfind("clip-", 0), 0u) << source.pipeline << ": named after the element's id";
        EXPECT_EQ(source.width, 320u);
        EXPECT_EQ(source.height, 180u);

        // Without a source the element lets its media player go, and the
        // engine its pipeline: the reader sees the writer gone.
        ASSERT_FALSE(reader.WriterGone());
        playing.RunScript("var clip = document.getElementById('clip'); clip.removeAttribute('src'); clip.load();");
        const guint look = g_timeout_add(10, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
        const Clock::time_point ending = Clock::now() + std::chrono::seconds(60);
        while (!reader.WriterGone() && Clock::now() < ending)
            g_main_context_iteration(nullptr, TRUE);
        g_source_remove(look);
        EXPECT_TRUE(reader.WriterGone()) << "the ring's writer outlived the video's player";
    }
    g_remove(page.c_str());
    g_rmdir(folder);
    g_free(folder);
}

} // namespace
