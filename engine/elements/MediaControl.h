// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "ThreadAffinity.h"
#include "osgk/MediaControl.h"

#include <webkit2/webkit2.h>

#include <string>

namespace OSGK {
namespace Impl {

// The built-in media control of one page: injects MediaControl.js into
// every frame, in the element reporter's world (it reaches the reported
// elements through it), hands the followed element's state from its
// "osgkMedia" channel to the media listener, and sends it the commands of
// OSGK::ControlMedia. Main thread, the page view's.
class PageMediaControl {
public:
    explicit PageMediaControl(WebKitWebView* view);
    ~PageMediaControl();
    PageMediaControl(const PageMediaControl&) = delete;
    PageMediaControl& operator=(const PageMediaControl&) = delete;

    void Send(MediaCommand command, int value);

private:
    static void Received(WebKitUserContentManager* content, WebKitJavascriptResult* result, gpointer self);

    const ThreadAffinity mainThread;
    WebKitWebView* const view;
};

// Script run in the main frame of the element world: the page's built-in
// control follows the element id of the frame with the given token.
std::string FollowMediaScript(const std::string& frame, int id);

} // namespace Impl
} // namespace OSGK
