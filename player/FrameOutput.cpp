// SPDX-License-Identifier: LGPL-2.1-or-later
#include "FrameOutput.h"

#include <cstdio>
#include <cstring>

namespace {

// Lock hands this wait, in milliseconds, to the frame buffer's lock. Callers such as PagePainter
// unlock only when Lock returned true, so on a timeout they write without the lock.
constexpr int kFrameLockTimeoutMs = 2000;

} // namespace

bool FrameOutput::Attach(key_t semaphoreKey, const std::string& path, size_t size, const std::string& queueName,
                         FrameHeaderLayout layout)
{
    mainThread.Check();
    // The queue is opened before the arguments are checked. A poster can therefore be open while
    // no buffer is attached, and Announce then still posts its signal.
    if (!queueName.empty())
        poster.Init(queueName, false);
    // A key of -1, an empty path or a zero size means there is no frame buffer: the result is
    // false, with no diagnostic.
    if (semaphoreKey == -1 || path.empty() || size == 0)
        return false;
    const FrameBufferFailure failure = frameBuffer.Attach(semaphoreKey, path, size, layout);
    // A file that is too short is reported by its size; a failure at any other step is reported
    // through the error number it carries.
    if (failure.step == FrameBufferStep::FileTooShort)
        std::fprintf(stderr, "frame buffer %s holds fewer than the %zu bytes given\n", path.c_str(), size);
    else if (failure)
        std::fprintf(stderr, "frame buffer %s cannot be attached: %s\n", path.c_str(), std::strerror(failure.error));
    // The failure converts to true only when a step failed, so attaching succeeded exactly when it
    // converts to false.
    return !failure;
}

void FrameOutput::Detach()
{
    mainThread.Check();
    // The attached buffer is given up by putting a default-made one in its place. Lock, Write and
    // SetWindowId all check IsMapped first.
    frameBuffer = SharedFrameBuffer();
}

bool FrameOutput::Lock()
{
    mainThread.Check();
    // When no buffer is mapped, the result is false without any wait.
    return frameBuffer.IsMapped() && frameBuffer.Lock(kFrameLockTimeoutMs);
}

void FrameOutput::Unlock()
{
    mainThread.Check();
    frameBuffer.Unlock();
}

bool FrameOutput::Write(const PixelBlock& block)
{
    mainThread.Check();
    // A refused picture leaves changed as it was, so it is never announced.
    if (!block.pixels || !frameBuffer.IsMapped())
        return false;
    if (!frameBuffer.WritePixels(block.pixels, block.width, block.height, block.pitch)) {
        std::fprintf(stderr, "%d x %d pixels refused: they do not fit the frame buffer\n", block.width,
                     block.height);
        return false;
    }
    // Announce clears this flag, and only Write and MarkChanged set it again.
    changed = true;
    return true;
}

void FrameOutput::SetUp(int width, int height)
{
    mainThread.Check();
    if (!Fits(width, height))
        return;
    // The product is taken in 64 bits. For 1920 × 1080 that is 1920 × 1080 × 4 = 8,294,400 bytes
    // cleared, and sizes whose byte count passes the int range do not overflow.
    frameBuffer.ClearPixels(static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4);
    frameBuffer.Header().SetSize(width, height, width * 4);
}

void FrameOutput::SetWindowId(uint64_t windowId)
{
    mainThread.Check();
    if (frameBuffer.IsMapped())
        frameBuffer.Header().SetWindowId(windowId);
}

bool FrameOutput::Announce()
{
    mainThread.Check();
    if (!changed)
        return false;
    // The flag is cleared before signalling, so a second call returns false until the pixels
    // change again.
    changed = false;
    if (frameBuffer.IsMapped())
        frameBuffer.Header().RaiseNewFrameFlag();
    if (poster.IsOpen())
        poster.Post(nullptr);
    return true;
}
