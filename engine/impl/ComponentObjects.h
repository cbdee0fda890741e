// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "BaseObject.h"

#include <string>

namespace OSGK {
namespace Impl {

// Handle objects of the engine's component services. The engine has no
// component manager: the manager object exists, and every registration
// answers initResult.
class GeckoMem : public BaseObject<OSGK_GeckoMem> {};

class ComponentMgr : public BaseObject<OSGK_ComponentMgr> {
public:
    OSGK_GeckoResult initResult = OSGK_ERROR_NOT_AVAILABLE;

    OSGK_GeckoResult RegisterXPCOMFactory(const OSGK_CID*, const char*, const char*, void*) { return initResult; }
    OSGK_GeckoResult UnregisterXPCOMFactory(const OSGK_CID*, void*) { return initResult; }
};

class BaseString : public BaseObject<OSGK_String> {
public:
    virtual const char* Get() const = 0;
};

class Str_WrapNSCStr : public BaseString {
public:
    explicit Str_WrapNSCStr(std::string text) : text(std::move(text)) {}
    const char* Get() const override { return text.c_str(); }

private:
    std::string text;
};

} // namespace Impl
} // namespace OSGK
