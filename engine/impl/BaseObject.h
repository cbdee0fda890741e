// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "osgk/osgk_types.h"

#include <cstddef>

namespace OSGK {
namespace Impl {

// The common root of every object that crosses the flat interface: a virtual
// destructor and a reference count, nothing else. A handle is the address of
// refCount, which sits right after the virtual-table pointer.
class BaseObjectRoot {
public:
    virtual ~BaseObjectRoot() = default;
    int32_t refCount = 1;

    static constexpr std::ptrdiff_t kHandleOffset = sizeof(void*);

    static BaseObjectRoot* FromHandle(OSGK_BaseObject* handle)
    {
        if (!handle)
            return nullptr;
        return reinterpret_cast<BaseObjectRoot*>(reinterpret_cast<char*>(handle) - kHandleOffset);
    }
    OSGK_BaseObject* BaseHandle() { return reinterpret_cast<OSGK_BaseObject*>(&refCount); }
};

template <typename Handle>
class BaseObject : public BaseObjectRoot {
public:
    Handle* GetHandle() { return reinterpret_cast<Handle*>(&refCount); }
};

// The object behind a typed handle; null for a null handle.
template <typename Object, typename Handle>
Object* ObjectFromHandle(Handle* handle)
{
    if (!handle)
        return nullptr;
    return static_cast<Object*>(BaseObjectRoot::FromHandle(&handle->baseobj));
}

} // namespace Impl
} // namespace OSGK
