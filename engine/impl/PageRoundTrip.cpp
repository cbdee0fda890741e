// SPDX-License-Identifier: LGPL-2.1-or-later
#include "PageRoundTrip.h"

#include "MainContextWait.h"

#include <memory>

namespace OSGK {
namespace Impl {

namespace {

using Answered = std::function<void(bool)>;

void AnswerCame(GObject* source, GAsyncResult* result, gpointer data)
{
    // Takes ownership of the callback allocated in AskPageProcess, so it is freed on every path,
    // the cancelled one included.
    std::unique_ptr<Answered> answered(static_cast<Answered*>(data));
    GError* error = nullptr;
    // Whether the command could run does not matter; only the arrival of an answer does.
    webkit_web_view_can_execute_editing_command_finish(WEBKIT_WEB_VIEW(source), result, &error);
    const bool cancelled = error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    const bool failed = error != nullptr;
    if (error)
        g_error_free(error);
    // A cancelled question calls nothing. Any other error is reported as false.
    if (!cancelled)
        (*answered)(!failed);
}

} // namespace

void AskPageProcess(WebKitWebView* view, GCancellable* cancellable, std::function<void(bool answered)> answered)
{
    // Asking whether Copy can run is only a question to the process; no command and no script
    // runs.
    webkit_web_view_can_execute_editing_command(view, WEBKIT_EDITING_COMMAND_COPY, cancellable, AnswerCame,
                                                new Answered(std::move(answered)));
}

bool WaitForPageProcess(WebKitWebView* view, unsigned deadlineMs)
{
    // Shared so the flag lives as long as the callback that holds it, even when that callback
    // outlives this call after a timeout.
    auto done = std::make_shared<bool>(false);
    GCancellable* cancellable = g_cancellable_new();
    AskPageProcess(view, cancellable, [done](bool) { *done = true; });
    const bool answered = IterateUntil([&] { return *done; }, deadlineMs);
    // Cancelled so that an answer arriving late does not call the callback.
    if (!answered)
        g_cancellable_cancel(cancellable);
    g_object_unref(cancellable);
    return answered;
}

} // namespace Impl
} // namespace OSGK
