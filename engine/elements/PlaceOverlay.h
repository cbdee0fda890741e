// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <cairo.h>
#include <glib.h>

#include <cstdint>

namespace OSGK {
namespace Impl {

// What the page paints over a tapped video, with its alpha: the element
// script paints the video's place black and, for a moment, white under a
// part that changed; from the two pictures of that part, alpha and
// premultiplied colour follow exactly (a = 1 - (white - black), colour =
// black), so the overlay lays over each frame what the page would paint
// over the video.
//
// A round of two paints: the repainted parts noted (NoteRepaint) are taken
// as one area, pictured over black (Begin), then over white
// (TakeOverWhite), then over black again (End, which updates the overlay
// from the last two; a picture over black that differs from the first
// means the page changed meanwhile, and the area is noted again).
//
// Main thread only; the element holds it.
class PlaceOverlay {
public:
    enum class Phase { Idle, AskedWhite, AskedBlack };

    PlaceOverlay() = default;
    ~PlaceOverlay();
    PlaceOverlay(const PlaceOverlay&) = delete;
    PlaceOverlay& operator=(const PlaceOverlay&) = delete;

    // The overlay, premultiplied ARGB32 of the place's size; null, or an
    // empty box, when nothing is painted over the video.
    cairo_surface_t* Picture() const { return picture; }
    // The box around what is painted, in the place's pixels.
    cairo_rectangle_int_t PaintedBox() const { return painted; }
    bool IsEmpty() const { return !picture || painted.width <= 0 || painted.height <= 0; }

    // Forgets everything: the element is tapped anew, or its place moved
    // (the page's repaint of the place starts a round).
    void Reset(int width, int height);
    int Width() const { return width; }
    int Height() const { return height; }

    // A part of the place (in its pixels) the page repainted.
    void NoteRepaint(const cairo_rectangle_int_t& area);
    bool HasRepaints() const;

    Phase CurrentPhase() const { return phase; }
    // Each round has a number of its own, so that an answer of the page to
    // an earlier round is told apart.
    uint64_t Round() const { return round; }
    gint64 RoundStarted() const { return started; }
    // Takes the repainted parts as one area, clipped to `within`; false
    // when that leaves nothing.
    bool TakeArea(const cairo_rectangle_int_t& within, cairo_rectangle_int_t* area);
    // Starts a round over the part of `area` whose picture over black (the
    // overlay takes it) changed since the place was last pictured; the page
    // is to paint that part white next. False when nothing changed.
    bool Begin(const cairo_rectangle_int_t& area, cairo_surface_t* overBlack, uint64_t roundNumber);
    cairo_rectangle_int_t Area() const { return area; }
    // Whether the area's picture over white is still the one over black
    // (the page is then asked again, a few times).
    bool LooksUnpainted(cairo_surface_t* overWhite);
    // Takes the area's picture over white; the page is to paint it black
    // again next.
    void TakeOverWhite(cairo_surface_t* overWhite);
    // Whether the area's last picture over black is still the one over
    // white (asked again, a few times).
    bool LooksStillWhite(cairo_surface_t* overBlackAgain);
    // Takes the area's picture over black again, recovers the overlay's
    // pixels there and ends the round; true when they changed.
    bool End(cairo_surface_t* overBlackAgain);
    // Gives up the round (the page did not answer): its area is noted
    // again.
    void Abandon();

private:
    void FindPaintedBox();
    bool Same(cairo_surface_t* one, cairo_surface_t* other) const;
    void DropRoundPictures();
    // Keeps the part's picture over black; whether it changed, and the box
    // around what did.
    bool KeepOverBlack(const cairo_rectangle_int_t& part, cairo_surface_t* black, cairo_rectangle_int_t* changed);

    cairo_surface_t* picture = nullptr;
    cairo_rectangle_int_t painted = {0, 0, 0, 0};
    int width = 0;
    int height = 0;
    cairo_region_t* repainted = cairo_region_create();
    cairo_region_t* repaintedDuringRound = cairo_region_create();
    Phase phase = Phase::Idle;
    uint64_t round = 0;
    gint64 started = 0;
    cairo_rectangle_int_t area = {0, 0, 0, 0};
    cairo_surface_t* overBlack = nullptr;
    cairo_surface_t* overWhite = nullptr;
    static constexpr int kAsks = 3;
    int whiteAsked = 0;
    int blackAsked = 0;
    // The place's picture over black as the rounds took it.
    cairo_surface_t* knownOverBlack = nullptr;
};

// The overlay's pixel from the place's pixel painted over black and over
// white (0xAARRGGBB words of an opaque picture): premultiplied ARGB.
uint32_t RecoveredPixel(uint32_t overBlack, uint32_t overWhite);

} // namespace Impl
} // namespace OSGK
