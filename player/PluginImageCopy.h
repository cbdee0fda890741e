#pragma once

#include <cstdint>

class KestuWindow;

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
