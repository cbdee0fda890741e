// SPDX-License-Identifier: LGPL-2.1-or-later
#include "OpenSession.h"

#include <poll.h>
#include <unistd.h>

OpenSession::~OpenSession()
{
    // A value of -1 marks a descriptor that is not open, so only open ones are closed. The frame
    // waiter is closed after them.
    for (int fd : {eventReadFd, commandWriteFd, wakeReadFd, wakeWriteFd})
        if (fd != -1)
            close(fd);
    frameWaiter.Close();
}

void OpenSession::Wake()
{
    if (wakeWriteFd != -1) {
        const char byte = 1;
        (void)!write(wakeWriteFd, &byte, 1);
    }
}

void OpenSession::DrainWake()
{
    char bytes[64];
    // Reads until read returns 0 or fails, so wakes that are already queued do not trigger the
    // next poll.
    while (wakeReadFd != -1 && read(wakeReadFd, bytes, sizeof bytes) > 0) {
    }
}

bool OpenSession::WaitForWake(int milliseconds)
{
    pollfd wake = {wakeReadFd, POLLIN, 0};
    // A timeout or a poll error gives false. The pipe is drained in every case.
    const bool woken = poll(&wake, 1, milliseconds) > 0;
    DrainWake();
    return woken;
}
