// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

// SIGINT, SIGQUIT, SIGTERM and SIGHUP end the main loop, also while it waits
// for events; one that comes before the loop runs ends it as soon as it
// starts. SIGPIPE is ignored: a write to a host that is gone fails with
// EPIPE. Installed first thing in main, so that however the player ends it
// goes through its shutdown (which removes the cookie jar).
void sig_handler(int signal);
// False when a handler could not be installed (reported on standard error).
bool InstallQuitSignals();
