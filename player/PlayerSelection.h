#pragma once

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

} // namespace player_selection
