// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "FrameImage.h"
#include "PlayerSession.h"
#include "RemoteKeys.h"
#include "StatusOverlay.h"
#include "ViewOptions.h"

#include <gtk/gtk.h>

#include <atomic>
#include <mutex>
#include <thread>

// A television's screen for one player: a window that shows each frame
// scaled to fit (full size when the window has the frame's size), takes the
// remote-control keys and shows the status events over the picture. A
// thread of its own keeps the client updated, as a media centre's render
// loop does; GTK runs on the main thread.
class ViewerWindow {
public:
    explicit ViewerWindow(const ViewOptions& options);
    ~ViewerWindow();
    ViewerWindow(const ViewerWindow&) = delete;
    ViewerWindow& operator=(const ViewerWindow&) = delete;

    // Opens the player and shows the window; false when it did not start.
    bool Open(const std::string& playerFolder, const StartupParameters& parameters);
    // Runs until the window is closed, q is pressed, the time is up or the
    // playback ends.
    void Run();

private:
    static gboolean OnDraw(GtkWidget* widget, cairo_t* cairo, gpointer self);
    static gboolean OnKey(GtkWidget* widget, GdkEventKey* event, gpointer self);
    static gboolean OnDelete(GtkWidget* widget, GdkEvent* event, gpointer self);
    static gboolean OnTick(gpointer self);
    static gboolean OnFrameArrived(gpointer self);
    static gboolean OnScreenshotDue(gpointer self);

    void Pump();
    void FrameReady();
    void TakeEvents();
    void Draw(cairo_t* cairo, int width, int height);
    void Key(RemoteKey key);
    void WriteFrame(const std::string& path);
    void Finish();

    const ViewOptions& options;
    PlayerSession session;
    RemoteKeys remote;
    StatusOverlay overlay;
    GtkWidget* window = nullptr;
    GtkWidget* area = nullptr;
    guint tick = 0;

    std::mutex frameLock;
    FrameImage frame;
    long framesShown = 0;
    std::atomic<bool> redrawQueued{false};
    std::atomic<bool> pumping{false};
    // Set at the end: the picture on view stays, for the screenshot and the snapshot.
    std::atomic<bool> frozen{false};
    std::thread pump;
    bool finishing = false;
    bool screenshotTaken = false;
};
