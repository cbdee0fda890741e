// SPDX-License-Identifier: LGPL-2.1-or-later
#include "StartupParameters.h"

#include "Protocol.h"
#include "UrlCoding.h"

#include <cerrno>
#include <cstdlib>

namespace {

// Leading digits are enough: "12abc" gives 12. "abc", zero, negative numbers and out-of-range
// numbers give 0.
size_t ParseSize(const std::string& text)
{
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || value <= 0)
        return 0;
    return static_cast<size_t>(value);
}

} // namespace

void StartupParameters::Record(const std::string& name, const std::string& rawValue)
{
    std::string value;
    // A value that does not decode is kept as given.
    if (!URLDecode(rawValue, value))
        value = rawValue;
    values[name] = value;

    // "src" and "source" both set the source, and the one recorded last wins. Its raw name is
    // still kept in values.
    if (name == "src" || name == "source")
        source = value;
    else if (name == "type")
        type = value;
    else if (name == "ks-cookie")
        cookie = value;
    else if (name == "ks-jsactions")
        jsActions = value;
    else if (name == "sem")
        semaphoreKey = protocol::ParseNumber(value.c_str());
    else if (name == "mm")
        framePath = value;
    else if (name == "ms")
        frameSize = ParseSize(value);
    else if (name == "ipc_name")
        ipcName = value;
}

std::map<std::string, std::string> StartupParameters::Values() const
{
    // A copy of the recorded values, with "type" forced to Type(). For example, "source=x" alone
    // yields both "source" and "src" as x.
    std::map<std::string, std::string> result = values;
    result["type"] = Type();
    if (source)
        result["src"] = *source;
    return result;
}

std::string StartupParameters::Type() const
{
    return type.value_or("text/html");
}
