// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "osgk/osgk_types.h"

#include <cstdint>

namespace OSGK {
namespace Impl {
namespace EventHelpers {

// The engine key code (DOM virtual-key value) of a key code of this layer;
// 0 when the key cannot be delivered. A Unicode character answers itself
// with *isChar true.
uint32_t KeyOSGKToGecko(uint32_t key, bool* isChar);

// The toolkit key value that makes the engine produce that key; 0 for none.
unsigned KeyvalOf(uint32_t key);

bool IsModifierOrLockKey(uint32_t geckoCode);

struct KeyState {
    enum : uint8_t { Shift = 0x1, Control = 0x2, Alt = 0x4, Meta = 0x8 };
    uint8_t bits = 0;

    // Sets (down) or clears (up) the bit of a modifier key; answers whether
    // the bits changed.
    bool ApplyKey(uint32_t key, bool down);
    // The toolkit's modifier mask for these bits.
    unsigned ModifierMask() const;
};

// Toolkit button number of a button of this layer; 0 for none.
unsigned ToolkitButton(int button);

} // namespace EventHelpers
} // namespace Impl
} // namespace OSGK
