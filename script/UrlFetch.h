// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <cstddef>
#include <string>

// Fetching control scripts and a script's HTTP requests with libcurl. Any
// thread: each fetch has a transfer of its own, and blocks its caller.
namespace url_fetch {

// Connect and whole-transfer limits: a stalled server cannot hold the
// player's main thread for longer than this.
constexpr long kConnectTimeoutSeconds = 10;
constexpr long kTransferTimeoutSeconds = 30;
constexpr long kMaxRedirections = 10;

struct Settings {
    // Netscape cookie file read and written by the transfer; none when empty.
    std::string cookieJar;
    std::string userAgent;
    // Whether file:// locations may be read. Redirections never lead to a
    // file, whatever this says.
    bool allowFile = true;
    long transferTimeoutSeconds = kTransferTimeoutSeconds;
};

// The response body; empty on any failure, on an HTTP status of 400 or more,
// and for a file:// location when files are not allowed. Certificates are
// verified against the system's store.
std::string Fetch(const std::string& url, const Settings& settings);

// libcurl write function: appends size × count bytes to the std::string at
// target and takes them all.
size_t StringDataCallback(char* data, size_t size, size_t count, void* target);

// A relative file URL ("file://" not followed by '/') made absolute against
// the working directory; any other text unchanged.
std::string ResolveRelativeFileURL(const std::string& url);

bool IsFileURL(const std::string& url);
// Control scripts that a page names load only over HTTP or HTTPS.
bool IsPageScriptLocationAllowed(const std::string& url);

} // namespace url_fetch
