// SPDX-License-Identifier: LGPL-2.1-or-later
#include "MediaControl.h"

#include "ElementScript.h"
#include "ScriptRunner.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace OSGK {

namespace {

// The message channel of the page's media control, opened in the element world by the constructor
// and closed by the destructor.
constexpr const char* kMediaChannel = "osgkMedia";

// The one receiver of every page's media reports; while it is null, reports are dropped.
MediaListener* mediaListener = nullptr;
// The page controls alive, each its page view's: commands go to all.
std::vector<Impl::PageMediaControl*> pageControls;

// Gives the command name that MediaControl.js is sent; a value outside the enum gives an empty
// name.
const char* CommandName(MediaCommand command)
{
    switch (command) {
    case MediaCommand::Play: return "play";
    case MediaCommand::Pause: return "pause";
    case MediaCommand::Seek: return "seek";
    case MediaCommand::Back: return "back";
    case MediaCommand::Volume: return "volume";
    }
    return "";
}

// A number property of the report; fallback when it is missing or not a number.
double Number(JSCValue* report, const char* name, double fallback)
{
    // The property is a new reference, released once read; a missing property comes back as
    // undefined and takes the fallback.
    JSCValue* value = jsc_value_object_get_property(report, name);
    const double number = jsc_value_is_number(value) ? jsc_value_to_double(value) : fallback;
    g_object_unref(value);
    // NaN also gives the fallback, so a duration that is not yet known reads as -1; an infinite
    // value passes through.
    return std::isnan(number) ? fallback : number;
}

bool Flag(JSCValue* report, const char* name)
{
    // JavaScript truthiness: a missing property is undefined and reads as false.
    JSCValue* value = jsc_value_object_get_property(report, name);
    const bool flag = jsc_value_to_boolean(value);
    g_object_unref(value);
    return flag;
}

} // namespace

void SetMediaListener(MediaListener* listener)
{
    mediaListener = listener;
}

void ControlMedia(MediaCommand command, int value)
{
    // Every live page gets the command; only pages whose script follows an element act on it.
    for (Impl::PageMediaControl* control : pageControls)
        control->Send(command, value);
}

namespace Impl {

// The control's text: MediaControl.js, embedded by the build.
extern const char kMediaControlSource[];

PageMediaControl::PageMediaControl(WebKitWebView* view) : view(view)
{
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
    InjectPageScript(content, kMediaControlSource, kMediaChannel);
    // The detailed signal carries only this channel's messages; the control itself is the user
    // data, which lets the destructor disconnect it by data alone.
    const std::string signal = std::string("script-message-received::") + kMediaChannel;
    g_signal_connect(content, signal.c_str(), G_CALLBACK(Received), this);
    pageControls.push_back(this);
}

PageMediaControl::~PageMediaControl()
{
    mainThread.Check();
    // Must leave the list before the control is gone, or ControlMedia would call into a destroyed
    // control.
    pageControls.erase(std::remove(pageControls.begin(), pageControls.end(), this), pageControls.end());
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
    g_signal_handlers_disconnect_by_data(content, this);
    webkit_user_content_manager_unregister_script_message_handler_in_world(content, kMediaChannel, kElementWorld);
}

void PageMediaControl::Send(MediaCommand command, int value)
{
    mainThread.Check();
    // A frame where the object is not defined stops at the first operand, and nothing runs; the
    // value is written in decimal, for example Seek 90 gives command("seek",90).
    const std::string script = std::string("window.__kestuMedia&&window.__kestuMedia.command(\"") +
                               CommandName(command) + "\"," + std::to_string(value) + ")";
    // Run in the element world, where MediaControl.js defines its object; the call does not wait
    // and takes no result.
    webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()), kElementWorld,
                                        nullptr, nullptr, nullptr, nullptr);
}

void PageMediaControl::Received(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer)
{
    JSCValue* report = webkit_javascript_result_get_js_value(result);
    if (!mediaListener || !jsc_value_is_object(report))
        return;
    MediaState state;
    state.paused = Flag(report, "paused");
    state.ended = Flag(report, "ended");
    // A negative time reads as 0, for example -0.5 gives 0.
    state.time = std::max(0.0, Number(report, "time", 0));
    state.duration = Number(report, "duration", -1);
    mediaListener->MediaStateChanged(state);
}

std::string FollowMediaScript(const std::string& frame, int id)
{
    return "window.__kestuMedia&&window.__kestuMedia.follow(" + JsStringLiteral(frame) + "," + std::to_string(id) +
           ")";
}

} // namespace Impl
} // namespace OSGK
