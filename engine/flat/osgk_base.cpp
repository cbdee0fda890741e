// SPDX-License-Identifier: LGPL-2.1-or-later
#include "impl/BaseObject.h"
#include "osgk/osgk_embedding.h"

#include <cstdio>
#include <cstdlib>

using OSGK::Impl::BaseObjectRoot;

namespace {

// Counting a dead object up or down is a programming error, in every build.
BaseObjectRoot* LiveObject(OSGK_BaseObject* handle)
{
    BaseObjectRoot* obj = BaseObjectRoot::FromHandle(handle);
    if (!obj || obj->refCount <= 0) {
        std::fputs("OSGK: assertion failed: obj->refCount > 0\n", stderr);
        std::abort();
    }
    return obj;
}

} // namespace

int32_t osgk_addref(OSGK_BaseObject* handle)
{
    return ++LiveObject(handle)->refCount;
}

int32_t osgk_release(OSGK_BaseObject* handle)
{
    BaseObjectRoot* obj = LiveObject(handle);
    int32_t count = --obj->refCount;
    if (count == 0)
        delete obj;
    return count;
}
