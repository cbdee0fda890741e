// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>

namespace OSGK {
namespace Impl {

using PreferenceValue = std::variant<std::string, int32_t, bool>;

// Every preference set on an embedding, by name, whether or not the engine
// has a use for it.
class PreferenceTable {
public:
    void Set(const std::string& name, PreferenceValue value) { values[name] = std::move(value); }
    const PreferenceValue* Find(const std::string& name) const;

    std::string String(const std::string& name, const std::string& fallback = {}) const;
    int32_t Int(const std::string& name, int32_t fallback = 0) const;
    bool Bool(const std::string& name, bool fallback = false) const;

private:
    std::map<std::string, PreferenceValue> values;
};

} // namespace Impl
} // namespace OSGK
