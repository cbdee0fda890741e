#include "impl/BaseObject.h"
#include "osgk/osgk_embedding.h"

#include <cassert>

using OSGK::Impl::BaseObjectRoot;

int32_t osgk_addref(OSGK_BaseObject* handle)
{
    BaseObjectRoot* obj = BaseObjectRoot::FromHandle(handle);
    assert(obj->refCount > 0);
    return ++obj->refCount;
}

int32_t osgk_release(OSGK_BaseObject* handle)
{
    BaseObjectRoot* obj = BaseObjectRoot::FromHandle(handle);
    assert(obj->refCount > 0);
    int32_t count = --obj->refCount;
    if (count == 0)
        delete obj;
    return count;
}
