// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace OSGK {
namespace Impl {

// The script world the element reports run in, apart from the page's own
// scripts, and the message channel they arrive on.
constexpr const char* kElementWorld = "osgk-elements";
constexpr const char* kElementChannel = "osgkElements";

// Injects the element-reporting script into every frame of every page the
// content manager serves, at document start, and opens its message channel.
// Each frame reports its VIDEO, EMBED, OBJECT and IFRAME elements as JSON
// text whenever they appear, change or go (observers, no polling):
//   {"frame": token, "gone": true}             the frame's document went
//   {"frame": token, "changed": [element...], "removed": [id...]}
// with element = {"id", "tag", "x", "y", "w", "h", "visible", "z",
// "attributes": [[name, value]...], "children": [[name, value]...]} and, for
// a VIDEO, "media": {"src": currentSrc, "w": videoWidth, "h": videoHeight,
// "fit": object-fit, "pos": object-position, "box": its content box in it}; the
// rectangle in page pixels, "children" the PARAM children of an OBJECT and
// the "src" and "type" of the SOURCE children of a VIDEO. A frame whose
// place in the page its script cannot see (another origin's frame) reports
// nothing; its IFRAME element is reported by its parent.
void InstallElementScript(WebKitUserContentManager* content);

// Injects a page-side script of the player's into every frame at document
// start, in kElementWorld, and opens the message channel it posts on.
void InjectPageScript(WebKitUserContentManager* content, const char* source, const char* channel);

// Script run in the main frame of kElementWorld: focuses (or blurs) the
// element id of the frame with the given token, giving an element that
// cannot take the focus a tabindex of -1 first; resizes it.
std::string FocusElementScript(const std::string& frame, int id, bool on);
std::string ResizeElementScript(const std::string& frame, int id, int width, int height);
// Stops the page painting the element (it keeps playing), or lets it again.
std::string PaintElementScript(const std::string& frame, int id, bool on);
// The body of an async function run in the main frame of kElementWorld:
// paints a part of an unpainted VIDEO's place (in the element's pixels)
// white, or the whole place black again, and resolves once the page has
// painted that.
std::string PaintPlaceScript(const std::string& frame, int id, const cairo_rectangle_int_t& area, bool white);

} // namespace Impl
} // namespace OSGK
