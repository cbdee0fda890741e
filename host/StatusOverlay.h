// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <cairo.h>

#include <deque>
#include <string>

// The player's latest events drawn over the picture, bottom left, each for
// a few seconds, with a line about the picture above them.
class StatusOverlay {
public:
    void Add(double seconds, const std::string& event);
    void SetStatus(const std::string& text) { status = text; }
    // now: seconds on the same clock as the events.
    void Draw(cairo_t* cairo, int width, int height, double now) const;
    // Whether something is still to be shown (or to fade) at now.
    bool Showing(double now) const;

private:
    struct Line {
        double seconds;
        std::string text;
    };
    static constexpr size_t kLines = 8;
    static constexpr double kShownSeconds = 10;

    std::deque<Line> lines;
    std::string status;
};
