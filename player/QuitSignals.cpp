// SPDX-License-Identifier: LGPL-2.1-or-later
#include "QuitSignals.h"

#include "MainLoop.h"

#include <glib-unix.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <initializer_list>
#include <unistd.h>

namespace {

// The handler writes here so that a loop waiting in poll wakes up.
int wakeWrite = -1;

// Reads until the non-blocking pipe is empty. Several signals therefore cost one wake-up, and the
// source stays installed.
gboolean DrainWakeUps(gint fd, GIOCondition condition, gpointer data)
{
    char bytes[64];
    while (read(fd, bytes, sizeof bytes) > 0) {
    }
    return G_SOURCE_CONTINUE;
}

} // namespace

// Sets bDone and writes one byte to the pipe. errno is saved and restored, so the interrupted code
// sees its own errno unchanged.
void sig_handler(int signal)
{
    bDone = 1;
    if (wakeWrite != -1) {
        const int saved = errno;
        const char byte = 0;
        (void)!write(wakeWrite, &byte, 1);
        errno = saved;
    }
}

bool InstallQuitSignals()
{
    int fds[2];
    // If the pipe cannot be made, the handlers still set bDone, but a loop waiting in poll notices
    // only when something else wakes it.
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
        wakeWrite = fds[1];
        g_unix_fd_add(fds[0], G_IO_IN, DrainWakeUps, nullptr);
    }
    // sa_flags stays zero, so without SA_RESTART a blocking system call interrupted by one of
    // these signals fails with EINTR.
    struct sigaction action = {};
    action.sa_handler = sig_handler;
    sigemptyset(&action.sa_mask);
    bool installed = true;
    // Every signal is tried even after one fails. The result is false if any of them failed.
    for (const int signal : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) {
        if (sigaction(signal, &action, nullptr) != 0) {
            std::fprintf(stderr, "Error %d assigning signal handler\n", errno);
            installed = false;
        }
    }
    if (std::signal(SIGPIPE, SIG_IGN) == SIG_ERR) {
        std::fprintf(stderr, "Error %d ignoring SIGPIPE\n", errno);
        installed = false;
    }
    return installed;
}
