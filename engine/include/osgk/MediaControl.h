// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <string>

namespace OSGK {

// The state of the media element a page's built-in control follows (the one
// the player shows, or the one that took its place in a playlist), as its
// page reported it.
struct MediaState {
    bool paused = true;
    bool ended = false;
    // Seconds of media time.
    double time = 0;
    // Seconds; negative while unknown, infinite for a live stream.
    double duration = -1;
};

// Hears the state of the followed media element whenever it changes, and
// at each new second of its media time. Called on the main thread, from
// the engine's callbacks: a listener does not run the main loop while it
// is called.
class MediaListener {
public:
    virtual void MediaStateChanged(const MediaState& state) = 0;

protected:
    ~MediaListener() = default;
};

// Process-wide, for the pages of every browser; null for none.
void SetMediaListener(MediaListener* listener);

// What the built-in control does with the followed element: Seek moves by
// value seconds within the seekable range, Back as well unless the page shows
// something full screen, which it leaves instead; Volume sets value (0-100).
enum class MediaCommand { Play, Pause, Seek, Back, Volume };

// Sends the command to the built-in control of every page; only a page
// that follows an element acts on it. Main thread.
void ControlMedia(MediaCommand command, int value = 0);

} // namespace OSGK
