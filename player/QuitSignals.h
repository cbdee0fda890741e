#pragma once

// SIGINT and SIGQUIT end the main loop, also while it waits for events.
void sig_handler(int signal);
// False when a handler could not be installed (reported on standard error).
bool InstallQuitSignals();
