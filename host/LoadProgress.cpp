// SPDX-License-Identifier: LGPL-2.1-or-later
#include "LoadProgress.h"

#include <cstdio>
#include <cstdlib>

void LoadProgress::Event(const std::string& event)
{
    // Prefix tests with rfind at position 0: PROGRESS 42 sets percent to 42; any TIME report, or
    // END, ends loading.
    if (event == "START")
        started = true;
    else if (event.rfind("PROGRESS ", 0) == 0)
        percent = std::atoi(event.c_str() + 9);
    else if (event.rfind("TIME ", 0) == 0 || event == "END")
        done = true;
}

void LoadProgress::Frame()
{
    pictured = true;
}

std::string LoadProgress::Status(double seconds) const
{
    if (done)
        return std::string();
    // The first matching stage wins: before START, a progress percentage, then a picture, then
    // waiting. Started at 42% after 3.5 s gives "loading: page 42% (3.5 s)".
    std::string stage = !started    ? "starting the player"
                        : percent >= 0 ? "page " + std::to_string(percent) + "%"
                        : pictured  ? "preloader on screen, page loading"
                                    : "player started, waiting for a picture";
    char text[128];
    std::snprintf(text, sizeof text, "loading: %s (%.1f s)", stage.c_str(), seconds);
    return text;
}
