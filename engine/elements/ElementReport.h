// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "VideoBox.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace OSGK {
namespace Impl {

using NamedValues = std::vector<std::pair<std::string, std::string>>;

// One embedded element as its frame's script described it.
struct ElementDescription {
    int id = 0;
    // VIDEO, EMBED, OBJECT or IFRAME.
    std::string tag;
    // In page pixels.
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool visible = false;
    int zIndex = 0;
    NamedValues attributes;
    // PARAM children of an OBJECT, "src" and "type" of a VIDEO's SOURCE
    // children.
    NamedValues children;
    // A VIDEO's currentSrc and natural size; empty and 0 when not known.
    std::string mediaSource;
    int mediaWidth = 0;
    int mediaHeight = 0;
    // Where the VIDEO's frames lie in its box (`object-fit`, `object-position`).
    VideoBox videoBox;
};

// One message of a frame's script.
struct ElementReport {
    std::string frame;
    // The frame's document went: all its elements with it.
    bool frameGone = false;
    std::vector<ElementDescription> changed;
    std::vector<int> removed;
};

// The report in a message's JSON text; none when the text is not one. The
// page can put anything on the channel, so every field is checked: a
// message with a wrong field, an unknown tag, a rectangle or size outside
// what a page can have, is dropped whole.
std::optional<ElementReport> ParseElementReport(const std::string& text);

} // namespace Impl
} // namespace OSGK
