#pragma once

// Lends the lock of the frame pixels.
class IRegionLocker {
public:
    virtual ~IRegionLocker() = default;
    virtual bool LockRegion() = 0;
    // Announces a new frame first when updated is true.
    virtual void UnlockRegion(bool updated) = 0;
};
