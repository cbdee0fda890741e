// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <string>

// How far a page has come, told from what the host sees: the player's
// start, the first picture (the preloader), the script's progress reports,
// and the first report of a running time, after which loading is over.
class LoadProgress {
public:
    void Event(const std::string& event);
    void Frame();
    bool Done() const { return done; }
    // "loading: ..." with the seconds since the start; "" once done.
    std::string Status(double seconds) const;

private:
    bool started = false;
    bool pictured = false;
    bool done = false;
    int percent = -1;
};
