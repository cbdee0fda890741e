// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class KestuWindow;

// Which plug-in window looks like the page's video player: large enough,
// visible, on the page, with a media source, and shaped like a video.
namespace player_selection {

constexpr int kMinimumWidth = 300;
constexpr int kMinimumHeight = 230;
constexpr float kMinimumRatio = 1.0f;
constexpr float kMaximumRatio = 3.0f;
constexpr float kTargetRatio = 1.7f;
// A player that names no source but is still the video.
constexpr const char* kSourcelessPlayerType = "application/x-vnd.movenetworks.qm";

// The element's "src", else its "source", else its "data".
std::string MediaSource(const KestuWindow& window);

// A source that does not begin with "http" gets the page's scheme and host
// in front (everything of the page address before the first '/' from index
// 10 on), joined with a single '/'. Other sources, and empty ones, are
// returned unchanged.
std::string AbsoluteSource(const std::string& source, const std::string& pageUrl);

// Cropped width over cropped height, in single precision.
float AspectRatio(const KestuWindow& window);

// Size, place, visibility, rendering and source allow the window to be shown
// in place of the active one.
bool IsCandidate(const KestuWindow& window, const KestuWindow* active, const std::string& source);

// The candidate's ratio lies in range and is no farther from the target
// ratio than the active window's.
bool IsShapedLikeVideo(const KestuWindow& window, const KestuWindow* active);

struct Choice {
    KestuWindow* window = nullptr;
    // The chosen window's media source, made absolute against the page.
    std::string source;
};

// The first window, in the order given, that is a candidate shaped like a
// video; no window when none is.
Choice ChooseWindow(const std::vector<KestuWindow*>& windows, const KestuWindow* active, const std::string& pageUrl);

// The window is a VIDEO element of the page.
bool IsVideoElement(const KestuWindow& window);

// The player's own choice when the control script leaves it alone. A page's
// advertisement slots are OBJECT, EMBED or IFRAME elements, and a lazy player
// makes its VIDEO late; so a VIDEO candidate (of a video's shape) beats a
// window that is not a VIDEO, whatever their ratios. Without an active
// window: the choice of ChooseWindow, unless it is not a VIDEO and a VIDEO
// candidate would beat it. With an active window the player chose that is
// not a VIDEO: the first VIDEO candidate, or none; another window that is not
// a VIDEO does not take its place.
Choice ChooseWindowPreferringVideo(const std::vector<KestuWindow*>& windows, const KestuWindow* active,
                                   const std::string& pageUrl);

// How long the window a choice would take must stay the same before the
// first choice takes it. The page reports its elements once an animation
// frame (16 ms): this is a dozen frames, time for a player that builds its
// video over a few frames or for a script's click on a poster to bring its
// VIDEO, and still a tenth of the 2 s verify interval.
constexpr int64_t kSettleMicroseconds = 200 * 1000;

// Tells when the state of the page's windows the caller watches (for
// example the window a choice would take, and its place) has stayed the same
// for the settle time. Times are monotonic microseconds.
class SettleClock {
public:
    explicit SettleClock(int64_t settleMicroseconds) : settleMicroseconds(settleMicroseconds) {}

    // The state seen at now; true once the same state was seen for the whole
    // settle time. An empty state never settles.
    bool Settled(const std::string& state, int64_t now);
    // How long after now the state last seen settles if it stays; 0 once it
    // has, -1 for an empty state, which never settles.
    int64_t Left(int64_t now) const;
    // Whatever was seen before, the settle time starts again at the next
    // state seen.
    void Restart();

private:
    const int64_t settleMicroseconds;
    std::string state;
    int64_t since = 0;
};

} // namespace player_selection
