/*
 * Looks up test settings in one environment variable of comma-separated "name=value" pairs,
 * rescanning the variable on each lookup, and converts the value found to a bool or an int,
 * falling back to the caller's default when the name is absent or, for an int, the value does not
 * parse.
 */
#include "TestProperties.h"

#include <cstdlib>
#include <optional>

namespace test_properties {

namespace {

std::optional<std::string> Find(const char* name)
{
    const char* settings = std::getenv(kVariable);
    if (!settings)
        return std::nullopt;
    const std::string text = settings;
    const std::string key = std::string(name) + "=";
    size_t start = 0;
    // The "<=" lets an empty last pair after a trailing comma be examined; the first matching pair
    // wins, so "a=1,a=2" gives "1", and a bare "a" never matches the key "a=".
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string pair = text.substr(start, end - start);
        if (pair.compare(0, key.size(), key) == 0)
            return pair.substr(key.size());
        start = end + 1;
    }
    return std::nullopt;
}

} // namespace

bool Bool(const char* name, bool fallback)
{
    const std::optional<std::string> value = Find(name);
    if (!value)
        return fallback;
    // Only "1" and "true" mean true; any other value, "0", "yes" and the empty value included,
    // gives false, not the fallback.
    return *value == "1" || *value == "true";
}

int Int(const char* name, int fallback)
{
    const std::optional<std::string> value = Find(name);
    if (!value || value->empty())
        return fallback;
    char* end = nullptr;
    const long number = std::strtol(value->c_str(), &end, 10);
    // The whole value must parse: "60" gives 60, while "60fps" stops strtol at 'f' and gives the
    // fallback.
    return *end == '\0' ? static_cast<int>(number) : fallback;
}

bool PageEngineDisabled()
{
    const char* disabled = std::getenv("KESTU_TEST_NO_PAGE_ENGINE");
    return disabled && disabled[0] == '1';
}

} // namespace test_properties
