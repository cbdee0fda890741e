// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <cstdint>

class KestuWindow;

// Which plug-in windows are alive. Each window gets a serial number when it
// is made; script objects keep the address and the serial, so a window that
// is gone (even if a new one took its address) is never touched through them.
// Any thread: a lock of its own guards the serials.
namespace window_lifetimes {

uint64_t Born(const KestuWindow* window);
void Died(const KestuWindow* window);
// The serial of a live window; 0 when the address holds none.
uint64_t SerialOf(const KestuWindow* window);

} // namespace window_lifetimes
