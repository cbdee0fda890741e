/*
 * Text helpers for URLs: splitting on a set of delimiter characters, percent-coding through a
 * fresh libcurl handle per call, and deriving a cookie domain and a site name from a URL. SiteName
 * builds on GetDomain, which builds on Tokenize; the two coders share WithCurl, which owns the
 * handle and frees the buffer libcurl returns.
 */
#include "UrlText.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>

namespace url_text {
namespace {

struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};

// Runs coder on a fresh libcurl handle and takes over the text it returns;
// the input unchanged when either step fails.
template <typename Coder>
std::string WithCurl(const std::string& text, Coder coder)
{
    // The unique_ptr with CurlDeleter cleans the handle up on every return path, the early ones
    // included.
    std::unique_ptr<CURL, CurlDeleter> handle(curl_easy_init());
    if (!handle)
        return text;
    int length = 0;
    char* coded = coder(handle.get(), &length);
    if (!coded)
        return text;
    // Copied with its explicit length because decoded text may hold NUL bytes, which a C-string
    // copy would cut short.
    std::string result(coded, length);
    curl_free(coded);
    return result;
}

} // namespace

std::vector<std::string> Tokenize(const std::string& text, const std::string& delimiters)
{
    std::vector<std::string> tokens;
    size_t start = text.find_first_not_of(delimiters);
    while (start != std::string::npos) {
        const size_t end = text.find_first_of(delimiters, start);
        tokens.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        // Skipping the whole run of delimiters after a token is what keeps empty tokens out:
        // "a//b" gives "a" and "b".
        start = end == std::string::npos ? end : text.find_first_not_of(delimiters, end);
    }
    return tokens;
}

std::string URLEncode(const std::string& text)
{
    return WithCurl(text, [&](CURL* handle, int* length) {
        char* coded = curl_easy_escape(handle, text.data(), static_cast<int>(text.size()));
        *length = coded ? static_cast<int>(std::char_traits<char>::length(coded)) : 0;
        return coded;
    });
}

std::string URLDecode(const std::string& text)
{
    return WithCurl(text, [&](CURL* handle, int* length) {
        return curl_easy_unescape(handle, text.data(), static_cast<int>(text.size()), length);
    });
}

std::string GetDomain(const std::string& url)
{
    const std::vector<std::string> parts = Tokenize(url + "/", "/");
    if (parts.size() < 2)
        return "unknown";
    std::string host = parts[1].substr(0, parts[1].find(':'));
    if (std::count(host.begin(), host.end(), '.') >= 2)
        host = host.substr(host.find('.'));
    return host;
}

std::string SiteName(const std::string& url)
{
    std::string site = GetDomain(url);
    // ".example.com" becomes "example.com" and then "example"; "unknown" passes through unchanged.
    if (!site.empty() && site[0] == '.')
        site.erase(0, 1);
    return site.substr(0, site.find('.'));
}

} // namespace url_text
