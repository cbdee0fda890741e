// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "SharedFrameBuffer.h"

#include <string>

// The step of FlashClient::Open that failed.
enum class OpenStep {
    None,
    Parameters, // a count below zero, names or values missing, or a name the client owns (detail)
    FrameSize,  // the requested picture does not fit the frame buffer
    FrameBuffer,
    EventPipe,
    CommandPipe,
    ExecReportPipe,
    WakePipe,
    Fork,
    EventThread,
    Memory, // an allocation of any step
};

// What went wrong in an Open: the step, errno of the call that failed (0
// when no call failed), the frame buffer's own step, and the requested size
// or the file tried, which the message names. False when nothing did.
struct OpenFailure {
    OpenStep step = OpenStep::None;
    int error = 0;
    FrameBufferStep frameBufferStep = FrameBufferStep::None;
    std::string detail;
    explicit operator bool() const { return step != OpenStep::None; }
};

// The line the host's output gets for the failure (without a line feed, as
// every client message).
std::string DescribeOpenFailure(const OpenFailure& failure);
// Whether the listener hears OnPlaybackEnded: not when the new semaphore
// could not be made free, as the host has always seen it.
bool OpenFailureEndsPlayback(const OpenFailure& failure);
