// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <atomic>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

// The player's own cookie jar: a Netscape cookie file that libcurl reads and
// writes, shared by the control script's HTTP requests and its cookie
// functions. It holds the user's cookies, so it is made owner-only and never
// through a link someone else planted.
class CookieJar {
public:
    // "/tmp/ks-fw-cookie-<pid>.dmp".
    static std::string PathForProcess(unsigned long pid);

    // Makes an empty jar at path. A file already there is removed first only
    // when it is a regular file of this user; otherwise, or when the jar
    // cannot be made, the player keeps no jar (false, with a diagnostic).
    bool Create(const std::string& path);
    // Deletes the jar; safe to call more than once, and from another thread
    // when the process is about to end.
    void Remove();
    // The jar's path; empty when there is none.
    std::string Path() const { return removed ? std::string() : path; }

    // "name=value; " for each cookie whose domain contains domain, in file
    // order; "" without a jar.
    std::string Get(const std::string& domain) const;
    // Adds one cookie given as the text of a Set-Cookie header, filed under
    // domain unless it names a domain itself; returns Get(domain).
    std::string Set(const std::string& text, const std::string& domain);
    // The host's cookie list "a=1; b=2;": every cookie ended by ';' is filed
    // under domain with path "/".
    void Preset(const std::string& cookies, const std::string& domain);

private:
    // Adds Set-Cookie lines to the jar through libcurl's cookie engine.
    void AddLines(const std::vector<std::string>& lines);

    std::string path;
    std::atomic<bool> removed{true};
};

// A cookie for a browser: domain, name, value, expiry in seconds since 1970.
using CookieSink = std::function<void(const std::string&, const std::string&, const std::string&, time_t)>;

// Hands every seven-field line of a Netscape cookie file to sink; a cookie
// without expiry gets one a week ahead. False when the file cannot be read.
bool LoadCookieFile(const std::string& path, const CookieSink& sink);
