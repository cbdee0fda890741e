// SPDX-License-Identifier: LGPL-2.1-or-later
#include "MainLoop.h"

#include "PluginManager.h"

#include <gtk/gtk.h>

volatile sig_atomic_t bDone = 0;

namespace {

constexpr gint64 kTickMicroseconds = 33000;

// Wakes the loop for each tick even when nothing else happens.
gboolean WakeForTick(gpointer data)
{
    return G_SOURCE_CONTINUE;
}

} // namespace

// The deadline moves by a fixed step, not from the current time: after a slow
// iteration the following ones tick until the deadline has caught up.
void RunMainLoop(PluginManager& player)
{
    const guint tickTimer = g_timeout_add(kTickMicroseconds / 1000, WakeForTick, nullptr);
    gint64 next = 0;
    while (!bDone) {
        gtk_main_iteration_do(TRUE);
        if (bDone)
            break;
        player.AfterMainIteration();
        if (player.IsEnding())
            break;
        const gint64 now = g_get_monotonic_time();
        if (next == 0)
            next = now;
        if (now < next)
            continue;
        if (!player.HandleEvents())
            bDone = 1;
        next += kTickMicroseconds;
    }
    g_source_remove(tickTimer);
}
