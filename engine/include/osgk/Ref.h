// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "osgk/osgk_embedding.h"

#include <cstdio>
#include <cstdlib>

namespace OSGK {

// Owning pointer to an engine-layer object: holds one reference, released
// through osgk_release when the pointer is destroyed or retargeted. The
// object's thread: counts are not atomic.
template <typename T>
class Ref {
public:
    T* obj = nullptr;

    Ref() = default;
    Ref(T* object) : obj(object)
    {
        if (obj)
            osgk_addref(obj->BaseHandle());
    }
    Ref(const Ref& other) : Ref(other.obj) {}
    ~Ref() { Release(); }

    Ref& operator=(const Ref& other)
    {
        if (other.obj != obj) {
            T* old = obj;
            obj = other.obj;
            if (obj)
                osgk_addref(obj->BaseHandle());
            if (old)
                osgk_release(old->BaseHandle());
        }
        return *this;
    }

    // Takes over a freshly made object without adding a reference.
    void AttachNew(T* object)
    {
        if (object == this->obj) {
            std::fputs("OSGK: assertion failed: obj != this->obj\n", stderr);
            std::abort();
        }
        Release();
        obj = object;
    }

    T* operator->() const { return obj; }
    T* get() const { return obj; }
    explicit operator bool() const { return obj != nullptr; }

private:
    void Release()
    {
        if (obj)
            osgk_release(obj->BaseHandle());
        obj = nullptr;
    }
};

} // namespace OSGK
