// SPDX-License-Identifier: LGPL-2.1-or-later
#include "FrameWaiter.h"

#include <cstdio>
#include <exception>

namespace OSGK {
namespace Impl {

namespace {

// The waiting thread looks whether it is to stop at least this often.
constexpr int kWaitSliceMs = 100;

struct WaiterSource {
    GSource source;
    FrameWaiter* waiter;
};

} // namespace

// The source is attached once the thread runs: a thread that cannot be
// made leaves nothing in the main context.
FrameWaiter::FrameWaiter(std::shared_ptr<const videotap::RingReader> ring, std::function<void()> ready)
    : ring(std::move(ring)), ready(std::move(ready))
{
    static GSourceFuncs functions = {nullptr, nullptr, Dispatch, nullptr, nullptr, nullptr};
    source = g_source_new(&functions, sizeof(WaiterSource));
    reinterpret_cast<WaiterSource*>(source)->waiter = this;
    g_source_set_name(source, "video tap frame");
    try {
        thread = std::thread([this] { Wait(); });
    } catch (const std::exception& error) {
        std::fprintf(stderr, "video tap: no thread to wait for frames (%s)\n", error.what());
        return;
    }
    g_source_attach(source, nullptr);
}

FrameWaiter::~FrameWaiter()
{
    stopping.store(true);
    ring->WakeWaiters();
    if (thread.joinable()) {
        thread.join();
        g_source_destroy(source);
    }
    g_source_unref(source);
}

gboolean FrameWaiter::Dispatch(GSource* source, GSourceFunc, gpointer)
{
    g_source_set_ready_time(source, -1);
    reinterpret_cast<WaiterSource*>(source)->waiter->ready();
    return G_SOURCE_CONTINUE;
}

void FrameWaiter::Wait()
{
    uint64_t told = ring->Newest();
    while (!stopping.load()) {
        if (!ring->WaitForFrameAfter(told, kWaitSliceMs) || stopping.load())
            continue;
        told = ring->Newest();
        // Safe from any thread; wakes the main context.
        g_source_set_ready_time(source, 0);
    }
}

} // namespace Impl
} // namespace OSGK
