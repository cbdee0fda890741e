// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <cairo.h>

#include <cstdint>

class KestuWindow;
class PluginManager;

// An image drawn for a plug-in window: pixels of bytesPerPixel bytes (4 are
// taken), rows bytesPerLine apart.
struct PluginImage {
    const uint8_t* pixels;
    int width;
    int height;
    int bytesPerPixel;
    int bytesPerLine;
};

// The drawn part: width × height pixels from (xsrc, ysrc) of the image to
// (xdest, ydest) of the window.
struct DrawnRect {
    int xsrc;
    int ysrc;
    int xdest;
    int ydest;
    int width;
    int height;
};

// Takes in what was drawn for a plug-in window: the window's buffer keeps
// it, and when the window is on view (or pixels go in place in the page) it
// is cropped into the frame pixels under the frame lock, the window is
// marked dirty and the frame announced. Every copy stays inside the image,
// the window's buffer and the frame pixels.
void CopyPluginImage(KestuWindow* window, const PluginImage& image, const DrawnRect& drawn);

// What surrounds the frame copy: taking the frame before it (true when its
// lock was taken), and marking the window and handing the frame back after
// it. CopyPluginImage uses the frame lock, marks the window dirty, releases
// the lock and announces the frame; the drawing interposer's builds differ.
struct FrameHandoff {
    bool (*take)(PluginManager* player);
    void (*release)(PluginManager* player, KestuWindow* window, bool taken);
};

void CopyPluginImage(KestuWindow* window, const PluginImage& image, const DrawnRect& drawn,
                     const FrameHandoff& handoff);

// Windows rendering in place: the page's picture was just written into the
// frame, over every window's place. Each window whose element the page does
// not paint (a video taken from the media pipeline) is drawn again from its
// buffer at its place over it, in ascending Z order, cropped as
// CopyPluginImage crops, and marked dirty (in compositing mode that draws it
// over the page in the main window). The caller holds the registry lock and
// the frame; nothing is announced.
void DrawWindowsOverPage();

// Compositing mode, windows rendering in place: the page is drawn into the
// main window, which the host reads whenever it likes, around the places of
// those windows, so that it never shows the page without them. Narrows the
// clip of cr, whose units are page pixels.
void ClipOutWindowsOverPage(cairo_t* cr);
