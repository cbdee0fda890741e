// SPDX-License-Identifier: LGPL-2.1-or-later
// Tokenize, GetDomain and SiteName on any text. Tokens are the maximal runs
// without delimiters, nothing lost and nothing added; a domain is a piece of
// its URL without path or port, cut at its first '.' only when that leaves
// two; a site name is a piece of its domain without any '.'.
#include "FuzzCheck.h"
#include "UrlText.h"

#include <algorithm>
#include <cstdint>
#include <fuzzer/FuzzedDataProvider.h>

namespace {

size_t CountRuns(const std::string& text, const std::string& delimiters)
{
    size_t runs = 0;
    bool inRun = false;
    for (char c : text) {
        const bool delimiter = delimiters.find(c) != std::string::npos;
        if (!delimiter && !inRun)
            ++runs;
        inRun = !delimiter;
    }
    return runs;
}

void CheckTokenize(const std::string& text, const std::string& delimiters)
{
    const std::vector<std::string> tokens = url_text::Tokenize(text, delimiters);
    std::string joined;
    for (const std::string& token : tokens) {
        FUZZ_CHECK(!token.empty());
        FUZZ_CHECK(token.find_first_of(delimiters) == std::string::npos);
        joined += token;
    }
    std::string kept;
    for (char c : text)
        if (delimiters.find(c) == std::string::npos)
            kept += c;
    FUZZ_CHECK(joined == kept);
    FUZZ_CHECK(tokens.size() == CountRuns(text, delimiters));
}

// The domain stands in the URL right before a port or a path.
bool EndsAHost(const std::string& url, const std::string& domain)
{
    for (size_t at = url.find(domain); at != std::string::npos; at = url.find(domain, at + 1)) {
        const char next = url[at + domain.size()];
        if (next == ':' || next == '/')
            return true;
    }
    return false;
}

void CheckDomain(const std::string& url)
{
    const std::string domain = url_text::GetDomain(url);
    const std::string site = url_text::SiteName(url);
    FUZZ_CHECK(site.find('.') == std::string::npos);
    if (CountRuns(url, "/") < 2) {
        FUZZ_CHECK(domain == "unknown" && site == "unknown");
        return;
    }
    FUZZ_CHECK(domain.find_first_of("/:") == std::string::npos);
    FUZZ_CHECK(EndsAHost(url + "/", domain));
    const auto dots = std::count(domain.begin(), domain.end(), '.');
    FUZZ_CHECK(dots < 2 || domain[0] == '.');
    FUZZ_CHECK(domain.find(site) != std::string::npos);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CheckDomain(std::string(reinterpret_cast<const char*>(data), size));

    FuzzedDataProvider provider(data, size);
    const std::string delimiters = provider.ConsumeRandomLengthString(8);
    CheckTokenize(provider.ConsumeRemainingBytesAsString(), delimiters);
    return 0;
}
