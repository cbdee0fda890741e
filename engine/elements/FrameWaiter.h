// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "VideoTapRing.h"

#include <glib.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace OSGK {
namespace Impl {

// Wakes the main loop when a ring's writer writes a new frame, so that a
// tapped video's frames are taken as they come rather than polled for: a
// thread of its own sleeps on the ring's frame signal and makes a source of
// the main context ready, whose dispatch runs `ready` on the main thread.
// New frames that come before the main thread ran it are told once.
//
// Made and destroyed on the main thread (destruction ends the thread); the
// waiter shares the ring, which its thread reads.
class FrameWaiter {
public:
    FrameWaiter(std::shared_ptr<const videotap::RingReader> ring, std::function<void()> ready);
    ~FrameWaiter();
    // False when its thread could not be made (said on standard error): no
    // frame will be told.
    bool IsWaiting() const { return thread.joinable(); }
    FrameWaiter(const FrameWaiter&) = delete;
    FrameWaiter& operator=(const FrameWaiter&) = delete;

private:
    static gboolean Dispatch(GSource* source, GSourceFunc, gpointer);
    void Wait();

    const std::shared_ptr<const videotap::RingReader> ring;
    std::function<void()> ready;
    GSource* source;
    std::atomic<bool> stopping{false};
    std::thread thread;
};

} // namespace Impl
} // namespace OSGK
