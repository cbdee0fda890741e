// SPDX-License-Identifier: LGPL-2.1-or-later
#include "UrlFetch.h"

#include <curl/curl.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <strings.h>
#include <unistd.h>

namespace url_fetch {
namespace {

constexpr char kFileScheme[] = "file://";
constexpr size_t kFileSchemeLength = sizeof kFileScheme - 1;

bool StartsWithNoCase(const std::string& text, const char* prefix)
{
    return strncasecmp(text.c_str(), prefix, std::strlen(prefix)) == 0;
}

// These let unique_ptr free the easy handle and the header list on each early return in Fetch.
struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct HeaderListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

std::string EnvironmentValue(const char* name)
{
    const char* value = std::getenv(name);
    // An unset variable and one set to the empty string both come back as empty.
    return value ? value : "";
}

// "KESTU_PROXY" names the proxy host; a user from "KESTU_PROXY_USER" (and
// "KESTU_PROXY_PASS") goes in front of it.
void SetProxy(CURL* handle)
{
    const std::string host = EnvironmentValue("KESTU_PROXY");
    if (host.empty())
        return;
    std::string proxy = host;
    // The password is added even when unset, as empty: user "u" and host "p" give "u:@p".
    if (std::getenv("KESTU_PROXY_USER"))
        proxy = EnvironmentValue("KESTU_PROXY_USER") + ":" + EnvironmentValue("KESTU_PROXY_PASS") + "@" + host;
    const char* port = std::getenv("KESTU_PROXY_PORT");
    curl_easy_setopt(handle, CURLOPT_PROXY, proxy.c_str());
    // Without KESTU_PROXY_PORT the port is 8080.
    curl_easy_setopt(handle, CURLOPT_PROXYPORT, port ? std::atol(port) : 8080L);
}

std::unique_ptr<curl_slist, HeaderListDeleter> RequestHeaders()
{
    // An "Expect:" header with no value stops libcurl from sending its own Expect header.
    static const char* const kHeaders[] = {
        "Accept-Charset: ISO-8859-1,utf-8;q=0.7,*;q=0.7",
        "Accept-Language: en-us,en;q=0.5",
        "Keep-Alive: 300",
        "Connection: keep-alive",
        "Expect:",
    };
    curl_slist* list = nullptr;
    for (const char* header : kHeaders)
        list = curl_slist_append(list, header);
    return std::unique_ptr<curl_slist, HeaderListDeleter>(list);
}

} // namespace

size_t StringDataCallback(char* data, size_t size, size_t count, void* target)
{
    const size_t bytes = size * count;
    if (bytes)
        static_cast<std::string*>(target)->append(data, bytes);
    // Returning the full count tells libcurl that all bytes were taken; any other count would make
    // it abort the transfer.
    return bytes;
}

bool IsFileURL(const std::string& url)
{
    return StartsWithNoCase(url, kFileScheme);
}

bool IsPageScriptLocationAllowed(const std::string& url)
{
    return StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://");
}

std::string ResolveRelativeFileURL(const std::string& url)
{
    if (url.compare(0, kFileSchemeLength, kFileScheme) != 0 || url.compare(kFileSchemeLength, 1, "/") == 0)
        return url;
    char directory[4096];
    // If the directory cannot be read, including when its path exceeds 4096 bytes, the URL is
    // returned unresolved.
    if (!getcwd(directory, sizeof directory))
        return url;
    return std::string(kFileScheme) + directory + "/" + url.substr(kFileSchemeLength);
}

std::string Fetch(const std::string& url, const Settings& settings)
{
    // This is checked before resolving, so a refused file location never reads the working
    // directory.
    if (IsFileURL(url) && !settings.allowFile)
        return std::string();
    const std::string location = ResolveRelativeFileURL(url);
    // The header list must outlive the handle.
    const auto headers = RequestHeaders();
    std::unique_ptr<CURL, CurlDeleter> handle(curl_easy_init());
    if (!handle)
        return std::string();
    CURL* h = handle.get();
    std::string body;
    curl_easy_setopt(h, CURLOPT_URL, location.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, settings.allowFile ? "http,https,file" : "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, StringDataCallback);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, kMaxRedirections);
    // An empty string makes libcurl offer every encoding it supports and decode the body before
    // the write function sees it.
    curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(h, CURLOPT_USERAGENT, settings.userAgent.c_str());
    // The same file is read at the start and written back when the handle is cleaned up, so
    // cookies persist between fetches.
    if (!settings.cookieJar.empty()) {
        curl_easy_setopt(h, CURLOPT_COOKIEFILE, settings.cookieJar.c_str());
        curl_easy_setopt(h, CURLOPT_COOKIEJAR, settings.cookieJar.c_str());
    }
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(h, CURLOPT_AUTOREFERER, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    curl_easy_setopt(h, CURLOPT_TIMEOUT, settings.transferTimeoutSeconds);
    // Keeps libcurl from using signals for its timeouts, which is needed when transfers run on
    // several threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    SetProxy(h);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());

    if (curl_easy_perform(h) != CURLE_OK)
        return std::string();
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    // The response code is that of the last response after redirects. A file read reports 0, so
    // its body is returned, while a 404 empties the result.
    return status >= 400 ? std::string() : body;
}

} // namespace url_fetch
