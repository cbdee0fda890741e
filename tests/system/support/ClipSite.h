// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "StaticSite.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

// A folder of pages beside the system tests' clip, served over HTTP on
// 127.0.0.1 from a thread of its own (byte ranges honoured, as media
// elements ask for them). The folder goes with the object.
class ClipSite {
public:
    // The clip is served as "/" + clipName.
    explicit ClipSite(const std::string& clipName = "moving.webm");
    ~ClipSite();
    ClipSite(const ClipSite&) = delete;
    ClipSite& operator=(const ClipSite&) = delete;

    // Serves the file at `path` as "/" + name too; false when it cannot.
    bool Link(const std::string& name, const std::string& path);
    // Writes a file of the site; its address.
    std::string Add(const std::string& name, const std::string& content);
    bool Serving() const { return serving; }
    std::string Url(const std::string& path) const { return site->Url(path); }
    // A "file://" address of a file of the site, as a host names its
    // control script.
    std::string FileUrl(const std::string& name) const { return "file://" + folder + "/" + name; }
    // The host's parameters that play page ("page.html" of the site) on a
    // 1280 x 720 picture with controlScript ("control.js") as the host's
    // control script.
    std::vector<std::pair<std::string, std::string>> PlayerParameters(const std::string& page,
                                                                      const std::string& controlScript);

private:
    std::string folder;
    std::unique_ptr<StaticSite> site;
    bool serving = false;
};
