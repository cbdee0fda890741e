// SPDX-License-Identifier: LGPL-2.1-or-later
#include "ClientHandles.h"

#include "flashclient.h"

#include <mutex>
#include <vector>

namespace client_handles {

namespace {

std::mutex lock;
std::vector<FlashClient*> idle;

} // namespace

// Hands back the handle given most recently (last in, first out); only when none is idle does it
// call FlashCreate, and it does so outside the lock.
FlashClient* Take()
{
    {
        std::lock_guard<std::mutex> hold(lock);
        if (!idle.empty()) {
            FlashClient* client = idle.back();
            idle.pop_back();
            return client;
        }
    }
    return FlashCreate(0);
}

void Give(FlashClient* client)
{
    if (!client)
        return;
    // Cleared before the handle joins the idle list, so a finalized element's listener gets no
    // more events.
    FlashSetCallback(client, nullptr);
    std::lock_guard<std::mutex> hold(lock);
    idle.push_back(client);
}

} // namespace client_handles
