// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "osgk/osgk_embedding.h"

namespace OSGK {
namespace CXXAPI {

// Holds one reference to a flat-interface handle and releases it when
// destroyed. The handle's thread: counts are not atomic.
template <typename Handle>
class Wrap {
public:
    explicit Wrap(Handle* handle = nullptr) : handle(handle) {}
    ~Wrap()
    {
        if (handle)
            osgk_release(&handle->baseobj);
    }
    Wrap(const Wrap&) = delete;
    Wrap& operator=(const Wrap&) = delete;

    Handle* GetObject() const { return handle; }

private:
    Handle* handle;
};

} // namespace CXXAPI
} // namespace OSGK
