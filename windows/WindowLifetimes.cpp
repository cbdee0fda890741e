// SPDX-License-Identifier: LGPL-2.1-or-later
#include "WindowLifetimes.h"

#include <mutex>
#include <unordered_map>

namespace window_lifetimes {
namespace {

// Serials start at 1, since lastSerial is raised before it is used, so a serial of 0 never names a
// live window.
struct Registry {
    std::mutex lock;
    uint64_t lastSerial = 0;
    std::unordered_map<const KestuWindow*, uint64_t> serials;
};

Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}

} // namespace

uint64_t Born(const KestuWindow* window)
{
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> hold(registry.lock);
    // operator[] adds the address or overwrites its entry, so a second Born for the same address
    // gives it a fresh serial.
    return registry.serials[window] = ++registry.lastSerial;
}

void Died(const KestuWindow* window)
{
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> hold(registry.lock);
    // Erasing an address that is not listed does nothing.
    registry.serials.erase(window);
}

uint64_t SerialOf(const KestuWindow* window)
{
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> hold(registry.lock);
    auto found = registry.serials.find(window);
    return found == registry.serials.end() ? 0 : found->second;
}

} // namespace window_lifetimes
