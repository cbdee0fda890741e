// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <memory>
#include <string>

// Serves the files of one folder over HTTP on 127.0.0.1, on a thread of its
// own, for as long as the object lives. "/" serves index.html; byte ranges
// are honoured, as media elements ask for them; nothing outside the folder
// is served.
class StaticSite {
public:
    // hostName is the name the site's addresses use; it must resolve to
    // 127.0.0.1 (a name under "localhost" does).
    StaticSite(std::string folder, std::string hostName);
    ~StaticSite();
    StaticSite(const StaticSite&) = delete;
    StaticSite& operator=(const StaticSite&) = delete;

    bool Start(std::string* error);
    // "http://<host name>:<port>" + path.
    std::string Url(const std::string& path) const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl;
};
