// SPDX-License-Identifier: LGPL-2.1-or-later
#include "MainContextWait.h"

#include <glib.h>

namespace OSGK {
namespace Impl {

namespace {

gboolean MarkExpired(gpointer expired)
{
    *static_cast<bool*>(expired) = true;
    return G_SOURCE_REMOVE;
}

} // namespace

bool IterateUntil(const std::function<bool()>& done, unsigned deadlineMs)
{
    // When `done` already answers true, no timer is created.
    if (done())
        return true;
    bool expired = false;
    // Each iteration blocks until some source dispatches, and the timer makes sure one does by the
    // deadline.
    GSource* deadline = g_timeout_source_new(deadlineMs);
    g_source_set_callback(deadline, MarkExpired, &expired, nullptr);
    g_source_attach(deadline, nullptr);
    while (!done() && !expired)
        g_main_context_iteration(nullptr, TRUE);
    // Removes the timer if it has not fired yet, since it points at `expired` on this stack frame.
    g_source_destroy(deadline);
    g_source_unref(deadline);
    return done();
}

} // namespace Impl
} // namespace OSGK
