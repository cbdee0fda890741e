// SPDX-License-Identifier: LGPL-2.1-or-later
#include "ElementScript.h"

#include "ScriptRunner.h"

#include <string>

namespace OSGK {
namespace Impl {

// The reporter's text: ElementScript.js, embedded by the build.
extern const char kElementReporterSource[];

// At the user level, so that no rule of the page paints an element the
// player takes from the media pipeline. While such a VIDEO is in full
// screen it covers the page, but the engine paints no backdrop under it:
// the page is hidden then and the view takes the key colour of the video's
// place (PageElements' kOverlayKey), so that nothing of the page is laid
// over its frames.
constexpr const char* kUnpaintedStyle =
    "video[data-kestu-unpainted] { visibility: hidden !important; }\n"
    ":root:has(video[data-kestu-unpainted]:fullscreen) { background: rgb(254, 1, 253) !important; }\n"
    ":root:has(video[data-kestu-unpainted]:fullscreen) * { visibility: hidden !important; }";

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

} // namespace Impl
} // namespace OSGK
