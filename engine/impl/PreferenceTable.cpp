// SPDX-License-Identifier: LGPL-2.1-or-later
#include "PreferenceTable.h"

namespace OSGK {
namespace Impl {

namespace {

// A value stored under another type counts as absent: Int on a name set to the string "8080"
// returns the fallback, not 8080.
template <typename T>
T ValueOr(const PreferenceValue* value, T fallback)
{
    if (value && std::holds_alternative<T>(*value))
        return std::get<T>(*value);
    return fallback;
}

} // namespace

const PreferenceValue* PreferenceTable::Find(const std::string& name) const
{
    // The pointer addresses the map's own entry, not a copy, so a later Set of the same name
    // changes what it points at.
    auto found = values.find(name);
    return found == values.end() ? nullptr : &found->second;
}

std::string PreferenceTable::String(const std::string& name, const std::string& fallback) const
{
    return ValueOr<std::string>(Find(name), fallback);
}

int32_t PreferenceTable::Int(const std::string& name, int32_t fallback) const
{
    return ValueOr<int32_t>(Find(name), fallback);
}

bool PreferenceTable::Bool(const std::string& name, bool fallback) const
{
    return ValueOr<bool>(Find(name), fallback);
}

} // namespace Impl
} // namespace OSGK
