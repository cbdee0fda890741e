// SPDX-License-Identifier: LGPL-2.1-or-later
#include "OpenFailure.h"

#include <cstring>

namespace {

std::string Reason(const OpenFailure& failure)
{
    // Appends strerror of the saved errno after the fixed ". Reason: " text.
    return std::string(". Reason: ") + std::strerror(failure.error);
}

std::string DescribeFrameBufferFailure(const OpenFailure& failure)
{
    // Only CreateFile reports the file that was tried instead of an errno. Any other step, None
    // included, reads as an mmap failure.
    switch (failure.frameBufferStep) {
    case FrameBufferStep::SetSemaphore:
        return "Semaphore set failed" + Reason(failure);
    case FrameBufferStep::CreateSemaphore:
        return "Semaphore create failed" + Reason(failure);
    case FrameBufferStep::CreateFile:
        return "failed to map file <" + failure.detail + ">";
    default:
        return "mmap failed" + Reason(failure);
    }
}

// What the steps that make one thing failed to do.
const char* FailedToMake(OpenStep step)
{
    switch (step) {
    case OpenStep::EventPipe: return "failed to create read pipe";
    case OpenStep::CommandPipe: return "failed to create write pipe";
    case OpenStep::ExecReportPipe: return "failed to create exec report pipe";
    case OpenStep::WakePipe: return "failed to create wake pipe";
    case OpenStep::Fork: return "failed to create child process";
    case OpenStep::EventThread: return "failed to create event thread";
    case OpenStep::Memory: return "failed to allocate memory";
    default: return nullptr;
    }
}

} // namespace

std::string DescribeOpenFailure(const OpenFailure& failure)
{
    // The steps that each make one thing are handled first. For example, Fork with errno EAGAIN
    // gives "failed to create child process. Reason: " followed by strerror's text.
    if (const char* failed = FailedToMake(failure.step))
        return failed + Reason(failure);
    switch (failure.step) {
    case OpenStep::Parameters:
        // A non-empty detail is the owned name the host tried to set. An empty detail means a bad
        // count or a missing array.
        if (!failure.detail.empty())
            return "start-up parameter \"" + failure.detail + "\" is set by the client, not by its host";
        return "invalid start-up parameters";
    case OpenStep::FrameSize:
        return "frame size " + failure.detail + " does not fit the frame buffer";
    case OpenStep::FrameBuffer:
        return DescribeFrameBufferFailure(failure);
    default:
        // None, or a step that no case lists, gives an empty line.
        return std::string();
    }
}

bool OpenFailureEndsPlayback(const OpenFailure& failure)
{
    // Only a FrameBuffer failure at SetSemaphore keeps OnPlaybackEnded from being sent.
    return !(failure.step == OpenStep::FrameBuffer && failure.frameBufferStep == FrameBufferStep::SetSemaphore);
}
