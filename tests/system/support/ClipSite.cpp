// SPDX-License-Identifier: LGPL-2.1-or-later
#include "ClipSite.h"

#include <glib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

ClipSite::ClipSite(const std::string& clipName)
{
    // g_dir_make_tmp returns null when it fails; folder then stays empty and serving ends up
    // false.
    gchar* made = g_dir_make_tmp("kestu-clip-site-XXXXXX", nullptr);
    folder = made ? made : "";
    g_free(made);
    std::error_code error;
    std::filesystem::create_symlink(KESTU_TEST_CLIP, folder + "/" + clipName, error);
    site.reset(new StaticSite(folder, "127.0.0.1"));
    std::string why;
    // Short-circuits: with no folder or a failed link, Start is never called. The message then
    // joins Start's reason and the link's error.
    serving = !folder.empty() && !error && site->Start(&why);
    if (!serving)
        std::fprintf(stderr, "cannot serve the clip site: %s%s\n", why.c_str(), error.message().c_str());
}

ClipSite::~ClipSite()
{
    // The server is stopped before its folder is removed.
    site.reset();
    std::error_code error;
    if (!folder.empty())
        std::filesystem::remove_all(folder, error);
}

bool ClipSite::Link(const std::string& name, const std::string& path)
{
    std::error_code error;
    std::filesystem::create_symlink(path, folder + "/" + name, error);
    return !error;
}

std::string ClipSite::Add(const std::string& name, const std::string& content)
{
    std::ofstream(folder + "/" + name) << content;
    return Url("/" + name);
}

std::vector<std::pair<std::string, std::string>> ClipSite::PlayerParameters(const std::string& page,
                                                                           const std::string& controlScript)
{
    Add("control.js", controlScript);
    return {{"src", Add("page.html", page)}, {"width", "1280"}, {"height", "720"}, {"ks-jsactions", FileUrl("control.js")}};
}
