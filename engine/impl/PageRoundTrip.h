// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <webkit2/webkit2.h>

#include <functional>

namespace OSGK {
namespace Impl {

// A question to a view's web process that runs no script in the page: its
// answer comes once the process has handled what was sent to it before (an
// input event) and has finished the work it was doing when the question
// came (a rendering update, whose painting it has sent by then). A script
// would do as well, but the engine ends the page's user activation after
// every script it is asked to run, so that a click's handler could no longer
// ask for full screen. Main thread (the view's).

// Calls answered once the answer came (true), or when the page closed or
// the question was given up (false); never after `cancellable` was cancelled.
void AskPageProcess(WebKitWebView* view, GCancellable* cancellable, std::function<void(bool answered)> answered);

// Waits for the answer, iterating the main context meanwhile; false when
// deadlineMs passed first.
bool WaitForPageProcess(WebKitWebView* view, unsigned deadlineMs);

} // namespace Impl
} // namespace OSGK
