// SPDX-License-Identifier: LGPL-2.1-or-later
// A Netscape cookie file, read by both readers of the player: the import
// into the browser (LoadCookieFile) and the jar's own reader (CookieJar::Get).
// Every imported cookie has its three texts whole; written back as a jar
// line, the imported cookies read back the same through both readers.
#include "CookieJar.h"
#include "FuzzCheck.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Cookie {
    std::string domain, name, value;
    time_t expiry;
    bool operator==(const Cookie& other) const
    {
        return domain == other.domain && name == other.name && value == other.value && expiry == other.expiry;
    }
};

// A private folder for the files of this run.
const std::string& Folder()
{
    static const std::string folder = [] {
        char pattern[] = "/tmp/kestu-fuzz-cookies-XXXXXX";
        const char* made = mkdtemp(pattern);
        if (!made)
            std::abort();
        return std::string(made);
    }();
    return folder;
}

void WriteFile(const std::string& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

std::vector<Cookie> Load(const std::string& path)
{
    std::vector<Cookie> cookies;
    const bool read = LoadCookieFile(path, [&](const std::string& domain, const std::string& name,
                                               const std::string& value, time_t expiry) {
        cookies.push_back({domain, name, value, expiry});
    });
    FUZZ_CHECK(read);
    return cookies;
}

bool IsWholeField(const std::string& field)
{
    return !field.empty() && field.find_first_of("\t\n") == std::string::npos;
}

// The line libcurl writes for a cookie.
std::string JarLine(const Cookie& cookie)
{
    return cookie.domain + "\tTRUE\t/\tFALSE\t" + std::to_string(static_cast<long long>(cookie.expiry)) + "\t" +
           cookie.name + "\t" + cookie.value + "\n";
}

// The jar's reader takes a line whose first word starts with '#' for a
// comment.
bool IsCommentToTheJarReader(const Cookie& cookie)
{
    const size_t first = cookie.domain.find_first_not_of(' ');
    return first != std::string::npos && cookie.domain[first] == '#';
}

// It splits a line at blanks and takes the last two words for name and
// value, so it reads a cookie right when these hold no blank.
bool IsPlain(const Cookie& cookie)
{
    return (cookie.name + cookie.value).find(' ') == std::string::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CookieJar jar;
    static const bool created = jar.Create(Folder() + "/jar.dmp");
    FUZZ_CHECK(created);
    const std::string text(reinterpret_cast<const char*>(data), size);

    WriteFile(jar.Path(), text);
    const std::string fromJar = jar.Get("");
    FUZZ_CHECK(fromJar.find('\n') == std::string::npos);
    FUZZ_CHECK(fromJar.empty() || fromJar.compare(fromJar.size() - 2, 2, "; ") == 0);

    const std::vector<Cookie> cookies = Load(jar.Path());
    std::string written;
    std::string expected;
    bool allPlain = true;
    for (const Cookie& cookie : cookies) {
        FUZZ_CHECK(IsWholeField(cookie.domain) && IsWholeField(cookie.name) && IsWholeField(cookie.value));
        FUZZ_CHECK(cookie.domain[0] != '#');
        written += JarLine(cookie);
        allPlain = allPlain && IsPlain(cookie);
        if (!IsCommentToTheJarReader(cookie))
            expected += cookie.name + "=" + cookie.value + "; ";
    }

    WriteFile(jar.Path(), written);
    FUZZ_CHECK(Load(jar.Path()) == cookies);
    if (allPlain)
        FUZZ_CHECK(jar.Get("") == expected);
    return 0;
}
