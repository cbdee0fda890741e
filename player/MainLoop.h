// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <csignal>

class PluginManager;

// Ends the main loop; set by the quit signals and by a tick that asks to end.
extern volatile sig_atomic_t bDone;

// Runs GTK one iteration at a time and the player's tick on a fixed 33 ms
// grid until bDone is set or a tick returns false. Main thread.
void RunMainLoop(PluginManager& player);
