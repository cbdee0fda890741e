// SPDX-License-Identifier: LGPL-2.1-or-later
#include "PlaceOverlay.h"

#include <algorithm>
#include <cstring>

namespace OSGK {
namespace Impl {

namespace {

uint32_t* Row(cairo_surface_t* surface, int y)
{
    return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface) +
                                       static_cast<size_t>(y) * cairo_image_surface_get_stride(surface));
}

int Channel(uint32_t pixel, int shift)
{
    return static_cast<int>((pixel >> shift) & 0xFF);
}

} // namespace

// Over black the place shows the premultiplied colour C; over white
// C + (1 - a) * 255 in each channel. The three channels' differences are
// averaged (the engine rounds each on its own); a picture that changed
// between the two paints may give a negative difference, taken as none.
uint32_t RecoveredPixel(uint32_t overBlack, uint32_t overWhite)
{
    int through = 0;
    for (int shift : {0, 8, 16})
        through += std::clamp(Channel(overWhite, shift) - Channel(overBlack, shift), 0, 255);
    const int alpha = 255 - (through + 1) / 3;
    uint32_t pixel = static_cast<uint32_t>(alpha) << 24;
    for (int shift : {0, 8, 16})
        pixel |= static_cast<uint32_t>(std::min(Channel(overBlack, shift), alpha)) << shift;
    return pixel;
}

PlaceOverlay::~PlaceOverlay()
{
    if (picture)
        cairo_surface_destroy(picture);
    DropRoundPictures();
    if (knownOverBlack)
        cairo_surface_destroy(knownOverBlack);
    cairo_region_destroy(repainted);
    cairo_region_destroy(repaintedDuringRound);
}

void PlaceOverlay::Reset(int newWidth, int newHeight)
{
    if (picture)
        cairo_surface_destroy(picture);
    if (knownOverBlack)
        cairo_surface_destroy(knownOverBlack);
    picture = knownOverBlack = nullptr;
    DropRoundPictures();
    painted = {0, 0, 0, 0};
    width = newWidth;
    height = newHeight;
    cairo_region_destroy(repainted);
    cairo_region_destroy(repaintedDuringRound);
    repainted = cairo_region_create();
    repaintedDuringRound = cairo_region_create();
    phase = Phase::Idle;
}

void PlaceOverlay::NoteRepaint(const cairo_rectangle_int_t& part)
{
    cairo_region_union_rectangle(phase == Phase::Idle ? repainted : repaintedDuringRound, &part);
}

bool PlaceOverlay::HasRepaints() const
{
    return !cairo_region_is_empty(repainted);
}

bool PlaceOverlay::TakeArea(const cairo_rectangle_int_t& within, cairo_rectangle_int_t* taken)
{
    cairo_region_intersect_rectangle(repainted, &within);
    cairo_region_get_extents(repainted, taken);
    cairo_region_destroy(repainted);
    repainted = cairo_region_create();
    return taken->width > 0 && taken->height > 0;
}

// The engine often says a larger part was repainted than changed (the box
// around its repaints): a part whose picture over black is as it was
// changed nothing over the video.
bool PlaceOverlay::Begin(const cairo_rectangle_int_t& part, cairo_surface_t* black, uint64_t roundNumber)
{
    cairo_rectangle_int_t changed;
    if (!KeepOverBlack(part, black, &changed)) {
        cairo_surface_destroy(black);
        return false;
    }
    DropRoundPictures();
    // The round covers only what changed.
    overBlack = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, changed.width, changed.height);
    cairo_surface_flush(overBlack);
    for (int y = 0; y < changed.height; ++y)
        std::memcpy(Row(overBlack, y), Row(black, changed.y - part.y + y) + (changed.x - part.x),
                    static_cast<size_t>(changed.width) * 4);
    cairo_surface_mark_dirty(overBlack);
    cairo_surface_destroy(black);
    area = changed;
    round = roundNumber;
    started = g_get_monotonic_time();
    whiteAsked = blackAsked = 0;
    phase = Phase::AskedWhite;
    return true;
}

bool PlaceOverlay::KeepOverBlack(const cairo_rectangle_int_t& part, cairo_surface_t* black,
                                 cairo_rectangle_int_t* changed)
{
    const int right = std::min(part.x + part.width, width);
    const int bottom = std::min(part.y + part.height, height);
    const int left = std::max(part.x, 0);
    const int top = std::max(part.y, 0);
    if (right <= left || bottom <= top)
        return false;
    if (!knownOverBlack) {
        knownOverBlack = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        if (cairo_surface_status(knownOverBlack) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(knownOverBlack);
            knownOverBlack = nullptr;
            *changed = {left, top, right - left, bottom - top};
            return true;
        }
    }
    cairo_surface_flush(knownOverBlack);
    // A part never taken is all zero, which no picture of the page is.
    int changedLeft = right, changedTop = bottom, changedRight = left, changedBottom = top;
    for (int y = top; y < bottom; ++y) {
        const uint32_t* from = Row(black, y - part.y) + (left - part.x);
        uint32_t* to = Row(knownOverBlack, y) + left;
        const size_t bytes = static_cast<size_t>(right - left) * 4;
        if (std::memcmp(from, to, bytes) == 0)
            continue;
        int first = 0, last = right - left - 1;
        while (from[first] == to[first])
            ++first;
        while (from[last] == to[last])
            --last;
        changedLeft = std::min(changedLeft, left + first);
        changedRight = std::max(changedRight, left + last + 1);
        changedTop = std::min(changedTop, y);
        changedBottom = y + 1;
        std::memcpy(to, from, bytes);
    }
    cairo_surface_mark_dirty(knownOverBlack);
    *changed = {changedLeft, changedTop, changedRight - changedLeft, changedBottom - changedTop};
    return changed->width > 0 && changed->height > 0;
}

// The page's answer may come before its picture of the white part reached
// the view: a picture just as it was over black is asked for again, and
// taken the last time (what is over the area is opaque).
bool PlaceOverlay::LooksUnpainted(cairo_surface_t* overWhite)
{
    return whiteAsked++ < kAsks && Same(overBlack, overWhite);
}

void PlaceOverlay::TakeOverWhite(cairo_surface_t* white)
{
    if (overWhite)
        cairo_surface_destroy(overWhite);
    overWhite = white;
    phase = Phase::AskedBlack;
}

bool PlaceOverlay::LooksStillWhite(cairo_surface_t* overBlackAgain)
{
    return blackAsked++ < kAsks && Same(overWhite, overBlackAgain) && !Same(overBlack, overWhite);
}

// The overlay is recovered from the last picture over black, which the
// page showed after the one over white: a first picture taken before the
// page had painted the place as it is now gives nothing wrong.
bool PlaceOverlay::End(cairo_surface_t* overBlackAgain)
{
    bool changed = false;
    if (!picture) {
        picture = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        if (cairo_surface_status(picture) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(picture);
            picture = nullptr;
        }
    }
    if (picture) {
        cairo_surface_flush(picture);
        const int right = std::min(area.x + area.width, width);
        const int bottom = std::min(area.y + area.height, height);
        for (int y = std::max(area.y, 0); y < bottom; ++y) {
            const uint32_t* black = Row(overBlackAgain, y - area.y);
            const uint32_t* white = Row(overWhite, y - area.y);
            uint32_t* target = Row(picture, y);
            for (int x = std::max(area.x, 0); x < right; ++x) {
                const uint32_t pixel = RecoveredPixel(black[x - area.x], white[x - area.x]);
                changed |= target[x] != pixel;
                target[x] = pixel;
            }
        }
        cairo_surface_mark_dirty(picture);
        if (changed)
            FindPaintedBox();
    }
    // What the round's own paints repainted is no change of the page's; a
    // page that changed meanwhile is taken again.
    cairo_region_subtract_rectangle(repaintedDuringRound, &area);
    if (!Same(overBlack, overBlackAgain))
        cairo_region_union_rectangle(repaintedDuringRound, &area);
    cairo_region_union(repainted, repaintedDuringRound);
    cairo_region_destroy(repaintedDuringRound);
    repaintedDuringRound = cairo_region_create();
    DropRoundPictures();
    phase = Phase::Idle;
    return changed;
}

bool PlaceOverlay::Same(cairo_surface_t* one, cairo_surface_t* other) const
{
    for (int y = 0; y < area.height; ++y)
        if (std::memcmp(Row(one, y), Row(other, y), static_cast<size_t>(area.width) * 4) != 0)
            return false;
    return true;
}

void PlaceOverlay::DropRoundPictures()
{
    for (cairo_surface_t** round : {&overBlack, &overWhite}) {
        if (*round)
            cairo_surface_destroy(*round);
        *round = nullptr;
    }
}

void PlaceOverlay::Abandon()
{
    cairo_region_union_rectangle(repaintedDuringRound, &area);
    cairo_region_union(repainted, repaintedDuringRound);
    cairo_region_destroy(repaintedDuringRound);
    repaintedDuringRound = cairo_region_create();
    DropRoundPictures();
    phase = Phase::Idle;
}

void PlaceOverlay::FindPaintedBox()
{
    int left = width, top = height, right = 0, bottom = 0;
    for (int y = 0; y < height; ++y) {
        const uint32_t* row = Row(picture, y);
        for (int x = 0; x < width; ++x) {
            if (!row[x])
                continue;
            left = std::min(left, x);
            right = std::max(right, x + 1);
            top = std::min(top, y);
            bottom = y + 1;
        }
    }
    painted = {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

} // namespace Impl
} // namespace OSGK
