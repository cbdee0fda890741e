// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

// Lends the lock of the frame pixels. Called on the registry's thread (the
// player's main thread), inside the drawing it brackets.
class IRegionLocker {
public:
    virtual ~IRegionLocker() = default;
    virtual bool LockRegion() = 0;
    // Announces a new frame first when updated is true.
    virtual void UnlockRegion(bool updated) = 0;
};
