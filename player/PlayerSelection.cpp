// SPDX-License-Identifier: LGPL-2.1-or-later
#include "PlayerSelection.h"

#include "KestuWindow.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace player_selection {

namespace {

// The scheme and host end at the first '/' from here on.
constexpr size_t kHostSearchStart = 10;

bool BeginsWith(const std::string& text, const char* prefix)
{
    // rfind from position 0 matches only at the start, so sources beginning with "https" also
    // begin with "http".
    return text.rfind(prefix, 0) == 0;
}

// A window without height has no shape: any candidate is closer.
float DistanceFromTarget(const KestuWindow& window)
{
    // This guard also keeps AspectRatio from dividing by a zero height.
    if (window.GetHeight() <= 0)
        return std::numeric_limits<float>::infinity();
    return std::fabs(AspectRatio(window) - kTargetRatio);
}

} // namespace

std::string MediaSource(const KestuWindow& window)
{
    // The attributes are tried in this order and the first non-empty one wins; when all are empty
    // the result is an empty string.
    for (const char* name : {"src", "source", "data"}) {
        std::string source = window.GetAttribute(name);
        if (!source.empty())
            return source;
    }
    return std::string();
}

std::string AbsoluteSource(const std::string& source, const std::string& pageUrl)
{
    if (source.empty() || BeginsWith(source, "http"))
        return source;
    // source[0] is safe to read because an empty source was returned above.
    const std::string path = source[0] == '/' ? source : "/" + source;
    const std::string page = pageUrl + "/";
    const size_t hostEnd = page.find('/', kHostSearchStart);
    // npos only occurs for an address shorter than ten characters, which is then used whole.
    return page.substr(0, hostEnd == std::string::npos ? pageUrl.size() : hostEnd) + path;
}

float AspectRatio(const KestuWindow& window)
{
    return static_cast<float>(window.GetWidth()) / static_cast<float>(window.GetHeight());
}

bool IsCandidate(const KestuWindow& window, const KestuWindow* active, const std::string& source)
{
    // The active window is excluded by identity, and a window without a source passes only when
    // its type is the sourceless player type.
    return &window != active && window.IsRenderEnabled() && window.GetWidth() >= kMinimumWidth &&
           window.GetHeight() >= kMinimumHeight && window.GetX() >= 0 && window.GetY() >= 0 && window.IsVisible() &&
           (!source.empty() || window.GetAttribute("type") == kSourcelessPlayerType);
}

bool IsShapedLikeVideo(const KestuWindow& window, const KestuWindow* active)
{
    // Both callers check IsCandidate first, so the height here is at least kMinimumHeight.
    const float ratio = AspectRatio(window);
    if (ratio < kMinimumRatio || ratio > kMaximumRatio)
        return false;
    // A tie keeps the candidate; an active window without height has infinite distance, so any
    // ratio in range passes.
    return !active || !(std::fabs(ratio - kTargetRatio) > DistanceFromTarget(*active));
}

Choice ChooseWindow(const std::vector<KestuWindow*>& windows, const KestuWindow* active, const std::string& pageUrl)
{
    for (KestuWindow* window : windows) {
        const std::string source = AbsoluteSource(MediaSource(*window), pageUrl);
        // The first match in list order wins; later windows are not compared.
        if (IsCandidate(*window, active, source) && IsShapedLikeVideo(*window, active))
            return {window, source};
    }
    return {};
}

bool IsVideoElement(const KestuWindow& window)
{
    return window.GetTagName() == "VIDEO";
}

namespace {

Choice FirstVideoBeating(const std::vector<KestuWindow*>& windows, const KestuWindow* other, const std::string& pageUrl)
{
    for (KestuWindow* window : windows) {
        if (window == other || !IsVideoElement(*window))
            continue;
        const std::string source = AbsoluteSource(MediaSource(*window), pageUrl);
        // With no active window passed, only the ratio range applies, so the other window's ratio
        // never matters.
        if (IsCandidate(*window, other, source) && IsShapedLikeVideo(*window, nullptr))
            return {window, source};
    }
    return {};
}

} // namespace

Choice ChooseWindowPreferringVideo(const std::vector<KestuWindow*>& windows, const KestuWindow* active,
                                   const std::string& pageUrl)
{
    if (active)
        return IsVideoElement(*active) ? Choice() : FirstVideoBeating(windows, active, pageUrl);
    const Choice choice = ChooseWindow(windows, nullptr, pageUrl);
    if (!choice.window || IsVideoElement(*choice.window))
        return choice;
    const Choice video = FirstVideoBeating(windows, choice.window, pageUrl);
    return video.window ? video : choice;
}

bool SettleClock::Settled(const std::string& seen, int64_t now)
{
    // A changed state restarts the clock: with a 200000 settle time, "a" seen at 0 settles at
    // 200000, but "b" seen at 180000 waits until 380000.
    if (seen != state) {
        state = seen;
        since = now;
    }
    return !state.empty() && now - since >= settleMicroseconds;
}

int64_t SettleClock::Left(int64_t now) const
{
    if (state.empty())
        return -1;
    // The clamp gives 0 once the settle time has passed.
    return std::max<int64_t>(0, since + settleMicroseconds - now);
}

void SettleClock::Restart()
{
    // since is left as it is, but the next non-empty state differs from the cleared one and resets
    // it; until then Left gives -1.
    state.clear();
}

} // namespace player_selection
