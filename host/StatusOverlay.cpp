// SPDX-License-Identifier: LGPL-2.1-or-later
#include "StatusOverlay.h"

#include <algorithm>
#include <cstdio>
#include <vector>

// Keeps the player's most recent events, at most kLines of them, and draws those younger than
// kShownSeconds in a translucent box at the bottom left, with the status line on top. Draw, like
// Showing, compares each event's time with now, so both must use the same clock as Add. Cairo
// state is saved and restored around the drawing, so the caller's font, source and clip are left
// as they were.
void StatusOverlay::Add(double seconds, const std::string& event)
{
    lines.push_back({seconds, event});
    if (lines.size() > kLines)
        lines.pop_front();
}

bool StatusOverlay::Showing(double now) const
{
    return !lines.empty() && now - lines.back().seconds < kShownSeconds;
}

void StatusOverlay::Draw(cairo_t* cairo, int width, int height, double now) const
{
    std::vector<std::string> texts;
    for (const Line& line : lines) {
        if (now - line.seconds < kShownSeconds) {
            char stamp[32];
            std::snprintf(stamp, sizeof stamp, "%7.2f  ", line.seconds);
            texts.push_back(stamp + line.text);
        }
    }
    if (texts.empty())
        return;
    // The status line is only drawn together with at least one live event; on its own it shows
    // nothing.
    if (!status.empty())
        texts.insert(texts.begin(), status);

    // The font scales with the picture but never goes below 12. At height 720 it is 18, so lines
    // are 23.4 apart; three lines give a box 88.2 high whose top is 613.8, with the first baseline
    // at 637.2.
    const double fontSize = std::max(12.0, height / 40.0);
    const double lineHeight = fontSize * 1.3, margin = fontSize;
    cairo_save(cairo);
    cairo_select_font_face(cairo, "monospace", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cairo, fontSize);
    double widest = 0;
    for (const std::string& text : texts) {
        cairo_text_extents_t extents;
        cairo_text_extents(cairo, text.c_str(), &extents);
        widest = std::max(widest, extents.x_advance);
    }
    const double boxWidth = std::min(widest + 2 * margin, width * 0.6);
    const double boxHeight = std::min(texts.size() * lineHeight + margin, height * 0.4);
    const double top = height - boxHeight - margin;
    cairo_rectangle(cairo, margin, top, boxWidth, boxHeight);
    // The box is capped at 60% of the width and 40% of the height, and the clip keeps any longer
    // text inside it.
    cairo_clip_preserve(cairo);
    cairo_set_source_rgba(cairo, 0, 0, 0, 0.6);
    cairo_fill(cairo);
    cairo_set_source_rgb(cairo, 1, 1, 1);
    double y = top + lineHeight;
    for (const std::string& text : texts) {
        cairo_move_to(cairo, 2 * margin, y);
        cairo_show_text(cairo, text.c_str());
        y += lineHeight;
    }
    cairo_restore(cairo);
}
