// SPDX-License-Identifier: LGPL-2.1-or-later
#include "OpenFailure.h"

#include <cstring>

namespace {

std::string Reason(const OpenFailure& failure)
{
    return std::string(". Reason: ") + std::strerror(failure.error);
}

std::string DescribeFrameBufferFailure(const OpenFailure& failure)
{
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

} // namespace

std::string DescribeOpenFailure(const OpenFailure& failure)
{
    switch (failure.step) {
    case OpenStep::None:
        return std::string();
    case OpenStep::Parameters:
        if (!failure.detail.empty())
            return "start-up parameter \"" + failure.detail + "\" is set by the client, not by its host";
        return "invalid start-up parameters";
    case OpenStep::FrameSize:
        return "frame size " + failure.detail + " does not fit the frame buffer";
    case OpenStep::FrameBuffer:
        return DescribeFrameBufferFailure(failure);
    case OpenStep::EventPipe:
        return "failed to create read pipe" + Reason(failure);
    case OpenStep::CommandPipe:
        return "failed to create write pipe" + Reason(failure);
    case OpenStep::ExecReportPipe:
        return "failed to create exec report pipe" + Reason(failure);
    case OpenStep::WakePipe:
        return "failed to create wake pipe" + Reason(failure);
    case OpenStep::Fork:
        return "failed to create child process" + Reason(failure);
    case OpenStep::EventThread:
        return "failed to create event thread" + Reason(failure);
    case OpenStep::Memory:
        return "failed to allocate memory" + Reason(failure);
    }
    return std::string();
}

bool OpenFailureEndsPlayback(const OpenFailure& failure)
{
    return !(failure.step == OpenStep::FrameBuffer && failure.frameBufferStep == FrameBufferStep::SetSemaphore);
}
