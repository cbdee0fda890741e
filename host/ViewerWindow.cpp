// SPDX-License-Identifier: LGPL-2.1-or-later
#include "ViewerWindow.h"

#include "ViewerKeys.h"

#include <cstdio>

namespace {

// Passed to session.Update on every pass of the pump loop, which calls it back to back with no
// sleep of its own.
constexpr int kUpdateMicroseconds = 10000;
// Period of OnTick: twenty times a second it drains the player's events, redraws the overlay and
// checks for the end of playback.
constexpr guint kTickMilliseconds = 50;

} // namespace

// The session's frame callback runs FrameReady on the pump thread. options is kept by reference,
// so the caller's ViewOptions must outlive the window.
ViewerWindow::ViewerWindow(const ViewOptions& options) : options(options), session([this] { FrameReady(); })
{
    window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "Kestu");
    area = gtk_drawing_area_new();
    gtk_container_add(GTK_CONTAINER(window), area);
    gtk_widget_set_can_focus(area, TRUE);
    g_signal_connect(area, "draw", G_CALLBACK(OnDraw), this);
    g_signal_connect(window, "key-press-event", G_CALLBACK(OnKey), this);
    // OnDelete returns TRUE, so closing the window only quits the main loop; the widget lives on
    // until the destructor destroys it.
    g_signal_connect(window, "delete-event", G_CALLBACK(OnDelete), this);
    gtk_window_set_default_size(GTK_WINDOW(window), 1280, 720);
    if (options.fullscreen)
        gtk_window_fullscreen(GTK_WINDOW(window));
}

ViewerWindow::~ViewerWindow()
{
    // Finish stops the tick and joins the pump thread before the session closes and before the
    // widgets are destroyed.
    Finish();
    if (window)
        gtk_widget_destroy(window);
}

bool ViewerWindow::Open(const std::string& playerFolder, const StartupParameters& parameters)
{
    // When the session does not open, nothing is shown and no thread or timer starts, so the
    // destructor only has the window to destroy.
    if (!session.Open(playerFolder, parameters))
        return false;
    gtk_widget_show_all(window);
    pumping = true;
    pump = std::thread(&ViewerWindow::Pump, this);
    tick = g_timeout_add(kTickMilliseconds, OnTick, this);
    return true;
}

void ViewerWindow::Run()
{
    gtk_main();
}

void ViewerWindow::Pump()
{
    // pumping is atomic because Finish clears it from the main thread; the loop ends once the
    // Update in progress returns.
    while (pumping)
        session.Update(kUpdateMicroseconds);
}

// On the pump thread.
void ViewerWindow::FrameReady()
{
    // Checked without the lock only to skip the copy once the picture is frozen.
    if (frozen)
        return;
    FrameImage copy;
    // The copy is made outside frameLock so that Draw on the main thread is not held up by it; a
    // failed copy leaves the last frame on view.
    if (!copy.CopyFrom(session.Client()))
        return;
    {
        std::lock_guard<std::mutex> hold(frameLock);
        // Checked again under the lock, since OnTick sets frozen while holding frameLock; a copy
        // that started before the freeze is dropped here.
        if (frozen)
            return;
        frame = std::move(copy);
        ++framesShown;
    }
    // At most one OnFrameArrived is pending at a time: frames that arrive before it runs share one
    // redraw.
    if (!redrawQueued.exchange(true))
        g_idle_add(OnFrameArrived, this);
}

gboolean ViewerWindow::OnFrameArrived(gpointer self)
{
    auto* viewer = static_cast<ViewerWindow*>(self);
    // Cleared before the redraw is queued, so a frame arriving from now on schedules another idle
    // call.
    viewer->redrawQueued = false;
    gtk_widget_queue_draw(viewer->area);
    return G_SOURCE_REMOVE;
}

gboolean ViewerWindow::OnTick(gpointer self)
{
    auto* viewer = static_cast<ViewerWindow*>(self);
    viewer->TakeEvents();
    const double now = viewer->session.Seconds();
    // Redraws while the overlay shows something and for one second after, so the picture is
    // repainted once the text has gone.
    if (viewer->overlay.Showing(now) || viewer->overlay.Showing(now - 1))
        gtk_widget_queue_draw(viewer->area);
    const double playing = viewer->session.Listener().SecondsSincePlayerStart();
    // A negative seconds option sets no time limit.
    const bool timeUp = viewer->options.seconds >= 0 && playing >= viewer->options.seconds;
    if (timeUp || viewer->session.Listener().Ended()) {
        // Returning G_SOURCE_REMOVE ends this source, so its id is cleared here to keep Finish
        // from removing it again.
        viewer->tick = 0;
        {
            std::lock_guard<std::mutex> hold(viewer->frameLock);
            // Taken under frameLock, so no FrameReady copy can replace the frame after this point.
            viewer->frozen = true;
        }
        if (!viewer->options.screenshot.empty()) {
            // Drawn first, then read back from the screen once painted.
            gtk_widget_queue_draw(viewer->area);
            // Gives the queued draw 200 ms to reach the screen before OnScreenshotDue reads the
            // window's pixels back.
            g_timeout_add(200, OnScreenshotDue, viewer);
        } else {
            gtk_main_quit();
        }
        return G_SOURCE_REMOVE;
    }
    return G_SOURCE_CONTINUE;
}

gboolean ViewerWindow::OnScreenshotDue(gpointer self)
{
    auto* viewer = static_cast<ViewerWindow*>(self);
    GdkWindow* shown = gtk_widget_get_window(viewer->area);
    // Waits for the display to handle the pending requests, so the pixels read next include the
    // last draw.
    gdk_display_sync(gdk_window_get_display(shown));
    GdkPixbuf* screen = gdk_pixbuf_get_from_window(shown, 0, 0, gdk_window_get_width(shown),
                                                   gdk_window_get_height(shown));
    GError* error = nullptr;
    if (!screen || !gdk_pixbuf_save(screen, viewer->options.screenshot.c_str(), "png", &error, nullptr))
        std::fprintf(stderr, "kestu-view: no screenshot: %s\n", error ? error->message : "the window is not shown");
    g_clear_error(&error);
    if (screen)
        g_object_unref(screen);
    gtk_main_quit();
    return G_SOURCE_REMOVE;
}

void ViewerWindow::TakeEvents()
{
    for (const PlayerEvent& event : session.Listener().TakeEvents()) {
        std::printf("[%8.3f] %s\n", event.seconds, event.text.c_str());
        overlay.Add(event.seconds, event.text);
        int width = 0, height = 0;
        // An event such as "CONFIG 1920 1080" resizes the window to 1920 by 1080 unless it is
        // fullscreen; zero or negative sizes and other texts leave it alone.
        if (std::sscanf(event.text.c_str(), "CONFIG %d %d", &width, &height) == 2 && width > 0 && height > 0 &&
            !options.fullscreen)
            gtk_window_resize(GTK_WINDOW(window), width, height);
    }
    // Flushed after each batch, so a reader of stdout through a pipe sees the events as they come.
    std::fflush(stdout);
}

gboolean ViewerWindow::OnDraw(GtkWidget* widget, cairo_t* cairo, gpointer self)
{
    static_cast<ViewerWindow*>(self)->Draw(cairo, gtk_widget_get_allocated_width(widget),
                                           gtk_widget_get_allocated_height(widget));
    return TRUE;
}

void ViewerWindow::Draw(cairo_t* cairo, int width, int height)
{
    // The whole area is painted black first and stays black where the scaled frame does not cover
    // it.
    cairo_set_source_rgb(cairo, 0, 0, 0);
    cairo_paint(cairo);
    {
        std::lock_guard<std::mutex> hold(frameLock);
        if (!frame.Empty()) {
            // The picture keeps its proportions, centred, black around it.
            const double scale = std::min(static_cast<double>(width) / frame.width,
                                          static_cast<double>(height) / frame.height);
            // The surface uses frame.pixels in place, at 4 bytes per pixel, so it is made, painted
            // and destroyed while frameLock is held.
            cairo_surface_t* picture = cairo_image_surface_create_for_data(
                frame.pixels.data(), CAIRO_FORMAT_RGB24, frame.width, frame.height, frame.width * 4);
            cairo_save(cairo);
            // For example, a 640 x 480 frame in a 1280 x 720 area: scale = min(2, 1.5) = 1.5, the
            // picture is 960 x 720 and is shifted (1280 - 960) / 2 = 160 right and 0 down.
            cairo_translate(cairo, (width - frame.width * scale) / 2, (height - frame.height * scale) / 2);
            cairo_scale(cairo, scale, scale);
            cairo_set_source_surface(cairo, picture, 0, 0);
            cairo_paint(cairo);
            cairo_restore(cairo);
            cairo_surface_destroy(picture);
            char status[96];
            std::snprintf(status, sizeof status, "%d x %d, %ld frames", frame.width, frame.height, framesShown);
            overlay.SetStatus(status);
        }
    }
    // options.overlay only decides whether the overlay is drawn; events are still added to it and
    // printed.
    if (options.overlay)
        overlay.Draw(cairo, width, height, session.Seconds());
}

gboolean ViewerWindow::OnKey(GtkWidget*, GdkEventKey* event, gpointer self)
{
    // Keys without a remote mapping return FALSE, so GTK handles them as usual.
    const std::optional<RemoteKey> key = RemoteKeyOf(event->keyval);
    if (!key)
        return FALSE;
    static_cast<ViewerWindow*>(self)->Key(*key);
    return TRUE;
}

void ViewerWindow::Key(RemoteKey key)
{
    if (key == RemoteKey::Quit) {
        gtk_main_quit();
        return;
    }
    if (key == RemoteKey::Snapshot) {
        // Named after the session time in milliseconds: at 12.3456 s the file is
        // snapshot-12345.png.
        const std::string path = "snapshot-" + std::to_string(static_cast<long>(session.Seconds() * 1000)) + ".png";
        WriteFrame(path);
        overlay.Add(session.Seconds(), "snapshot " + path);
        return;
    }
    // The command a key gives can depend on whether the player reports itself paused; keys that
    // give no command do nothing.
    if (const std::optional<RemoteCommand> command = remote.CommandFor(key, session.Listener().Paused())) {
        session.Send(*command);
        overlay.Add(session.Seconds(), "> " + command->Describe());
        // Redraws at once, so the "> " line appears without waiting for the next frame or tick.
        gtk_widget_queue_draw(area);
    }
}

gboolean ViewerWindow::OnDelete(GtkWidget*, GdkEvent*, gpointer)
{
    gtk_main_quit();
    return TRUE;
}

void ViewerWindow::WriteFrame(const std::string& path)
{
    FrameImage copy;
    {
        std::lock_guard<std::mutex> hold(frameLock);
        // Copied under the lock, so the PNG is written without holding frameLock while the pump
        // thread goes on.
        copy = frame;
    }
    // When no frame has been shown yet, the client's current picture is taken directly.
    if (copy.Empty())
        copy.CopyFrom(session.Client());
    std::string error;
    if (!copy.WritePng(path, &error))
        std::fprintf(stderr, "kestu-view: %s\n", error.c_str());
}

void ViewerWindow::Finish()
{
    // The destructor calls Finish, so any second call does nothing.
    if (finishing)
        return;
    finishing = true;
    if (tick)
        g_source_remove(tick);
    tick = 0;
    // Written before the pump stops, from the frame on view, which stays frozen when OnTick found
    // the end.
    if (!options.snapshot.empty())
        WriteFrame(options.snapshot);
    // The pump thread is joined before Close, so Update is not running while the session closes.
    pumping = false;
    if (pump.joinable())
        pump.join();
    const double closeSeconds = session.Close();
    // Picks up the events the close produced, which no tick will drain any more.
    TakeEvents();
    std::printf("closed in %.3f s after %ld frames\n", closeSeconds, framesShown);
}
