// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "FrameOutput.h"
#include "ThreadAffinity.h"
#include "WindowCompositor.h"

#include <glib.h>

#include <cstdint>
#include <vector>

class KestuWindow;
class PageBrowsers;
class StatusEvents;
struct PageSettings;
struct PlayedPage;

// What the frame shows: the preloader page while the page loads, then the
// page itself (render-browser mode) or the plug-in windows on view. It sets
// the frame's geometry, runs the page painter's timer and keeps
// render-browser mode. Main thread, which makes the player.
class PagePainter {
public:
    PagePainter(FrameOutput& frame, PageBrowsers& browsers, const PlayedPage& page, const PageSettings& settings,
                StatusEvents& events);
    ~PagePainter();
    PagePainter(const PagePainter&) = delete;
    PagePainter& operator=(const PagePainter&) = delete;

    // Sets up a width × height frame; a size that does not fit the frame
    // buffer is refused (false).
    bool ConfigChange(int width, int height);
    // The picture follows the window on view: when it changes size as its
    // element does (the page's full screen, a larger player), a frame that
    // had its old size takes the new one before a picture of that size is
    // written. A frame the control script set to another size stays.
    void FollowResizedWindow(KestuWindow& window, int oldWidth, int oldHeight);
    void SetRenderBrowser(bool on);
    bool IsRenderBrowser() const { return renderBrowser; }

    // The page painter paints at the page's rate (one painter: this replaces
    // the one before), or every intervalMs.
    void PaintAtPageRate();
    void PaintEvery(guint intervalMs);

    // One tick of the main loop: the windows on view, and the preloader page
    // until the content is on screen.
    void Tick();
    // After each main-loop iteration, outside any dispatch: a page that
    // changed is painted once its paint interval is over.
    void PaintIfPageChanged();

private:
    static gboolean PaintBrowserMainTimerCallback(gpointer data);
    int PaintIntervalMs() const;
    bool PagePaintDue();
    void RenderWidgets();
    void RenderPreloader();
    void PaintBrowserMain();
    PixelBlock PageAtBrowserSize(const PixelBlock& page);
    void ShowPageInMainWindow(const PixelBlock& page);

    const ThreadAffinity mainThread;
    FrameOutput& frame;
    PageBrowsers& browsers;
    const PlayedPage& playedPage;
    const PageSettings& settings;
    StatusEvents& events;
    WindowCompositor compositor{frame};
    const bool useXComposite;
    bool renderBrowser = false;
    // The frame's size as last set up.
    int frameWidth = 0;
    int frameHeight = 0;
    // Something of the content (the page or a window) went into the frame:
    // the preloader page is done.
    bool contentRendered = false;
    guint paintTimer = 0;
    // When the page pixels were last copied (monotonic microseconds).
    gint64 lastPagePaint = 0;
    // The page at browserWidth × browserHeight, when the control script has
    // resized it to another size.
    std::vector<uint8_t> pageAtBrowserSize;
};
