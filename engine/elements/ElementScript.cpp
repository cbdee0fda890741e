// SPDX-License-Identifier: LGPL-2.1-or-later
#include "ElementScript.h"

#include "ScriptRunner.h"

#include <string>

namespace OSGK {
namespace Impl {

// The reporter's text: ElementScript.js, embedded by the build.
extern const char kElementReporterSource[];

// At the user level, so that no rule of the page paints an element the
// player takes from the media pipeline; its cue display (a part of its own
// shadow tree) stays visible, with the page's cue styles, positioned so
// that it paints over the element's place, which comes before it. While
// such a VIDEO is in full screen it covers the page, but the engine paints
// no backdrop under it: the page is hidden then but for the video's place,
// which is laid over the whole view, where the video is.
constexpr const char* kUnpaintedStyle =
    "video[data-kestu-unpainted] { visibility: hidden !important; }\n"
    "video[data-kestu-unpainted]::-webkit-media-text-track-container { visibility: visible !important; z-index: 0 !important; }\n"
    ":root:has(video[data-kestu-unpainted]:fullscreen) { background: black !important; }\n"
    ":root:has(video[data-kestu-unpainted]:fullscreen) *:not([data-kestu-place]):not([data-kestu-place] *) "
    "{ visibility: hidden !important; }\n"
    ":root:has(video[data-kestu-unpainted]:fullscreen) [data-kestu-place] { visibility: visible !important; "
    "position: fixed !important; left: 0 !important; top: 0 !important; width: 100vw !important; "
    "height: 100vh !important; z-index: 2147483647 !important; }";

void InstallElementScript(WebKitUserContentManager* content)
{
    WebKitUserStyleSheet* style = webkit_user_style_sheet_new(kUnpaintedStyle, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                                              WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
    webkit_user_content_manager_add_style_sheet(content, style);
    webkit_user_style_sheet_unref(style);
    InjectPageScript(content, kElementReporterSource, kElementChannel);
}

void InjectPageScript(WebKitUserContentManager* content, const char* source, const char* channel)
{
    WebKitUserScript* script =
        webkit_user_script_new_for_world(source, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                         WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kElementWorld, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
    webkit_user_content_manager_register_script_message_handler_in_world(content, channel, kElementWorld);
}

std::string FocusElementScript(const std::string& frame, int id, bool on)
{
    return "window.__osgkElements&&window.__osgkElements.focus(" + JsStringLiteral(frame) + "," +
           std::to_string(id) + "," + (on ? "true" : "false") + ")";
}

std::string ResizeElementScript(const std::string& frame, int id, int width, int height)
{
    return "window.__osgkElements&&window.__osgkElements.resize(" + JsStringLiteral(frame) + "," +
           std::to_string(id) + "," + std::to_string(width) + "," + std::to_string(height) + ")";
}

} // namespace Impl
} // namespace OSGK

namespace OSGK {
namespace Impl {

std::string PaintElementScript(const std::string& frame, int id, bool on)
{
    return "window.__osgkElements&&window.__osgkElements.paint(" + JsStringLiteral(frame) + "," + std::to_string(id) +
           "," + (on ? "true" : "false") + ")";
}

std::string PaintPlaceScript(const std::string& frame, int id, const cairo_rectangle_int_t& area, bool white)
{
    return "return window.__osgkElements ? window.__osgkElements.paintPlace(" + JsStringLiteral(frame) + "," +
           std::to_string(id) + "," + std::to_string(area.x) + "," + std::to_string(area.y) + "," +
           std::to_string(area.width) + "," + std::to_string(area.height) + "," + (white ? "true" : "false") +
           ") : false;";
}

} // namespace Impl
} // namespace OSGK
