// SPDX-License-Identifier: LGPL-2.1-or-later
#include "StaticSite.h"

#include "LoopbackServer.h"

// Serves one folder's files over HTTP through a LoopbackServer, with the state kept behind Impl.
// Start refuses a folder that is not a directory, then starts the server with a handler that
// routes every request to Impl::Answer. Answer accepts only GET and HEAD, maps the request path to
// a file with FileFor, memory-maps it and replies through AnswerWithBody. That function sends
// either one requested byte range or the whole file. Url builds addresses from the host name and
// the server's port.
struct StaticSite::Impl {
    std::string folder;
    std::string hostName;
    LoopbackServer server;

    void Answer(SoupServerMessage* message, const char* path);
};

namespace {

// The first suffix that matches wins, and the match is case-sensitive, so "clip.WEBM" is sent as
// application/octet-stream.
const char* ContentType(const std::string& path)
{
    struct Known {
        const char* suffix;
        const char* type;
    };
    static const Known known[] = {
        {".html", "text/html; charset=utf-8"}, {".js", "text/javascript; charset=utf-8"},
        {".css", "text/css"},                  {".webm", "video/webm"},
        {".png", "image/png"},                 {".svg", "image/svg+xml"},
    };
    for (const Known& entry : known) {
        const std::string suffix = entry.suffix;
        if (path.size() >= suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0)
            return entry.type;
    }
    return "application/octet-stream";
}

// The file under folder that path names, or "" when it names none or
// climbs out of the folder.
std::string FileFor(const std::string& folder, const char* path)
{
    // A null or empty path is treated as "/", and any path ending in "/" gets index.html, so "/"
    // under "/srv/demo" becomes "/srv/demo/index.html".
    std::string relative = path && *path ? path : "/";
    if (relative.back() == '/')
        relative += "index.html";
    // Any "/.." is refused, even inside a longer name such as "/..x", and so is any backslash, so
    // no request can step above the folder.
    if (relative.find("/..") != std::string::npos || relative.find('\\') != std::string::npos)
        return std::string();
    return folder + relative;
}

void AnswerWithBody(SoupServerMessage* message, const std::string& type, GMappedFile* file)
{
    const char* contents = g_mapped_file_get_contents(file);
    const goffset total = static_cast<goffset>(g_mapped_file_get_length(file));
    SoupMessageHeaders* request = soup_server_message_get_request_headers(message);
    SoupMessageHeaders* response = soup_server_message_get_response_headers(message);
    soup_message_headers_replace(response, "Accept-Ranges", "bytes");
    soup_message_headers_replace(response, "Cache-Control", "no-store");
    SoupRange* ranges = nullptr;
    int count = 0;
    // Exactly one range is honoured; libsoup's end is inclusive. For "bytes=0-99" on a 1000-byte
    // file, 100 bytes go out with "Content-Range: bytes 0-99/1000" and status 206. Several ranges,
    // none or an empty file get the whole body with 200.
    if (total > 0 && soup_message_headers_get_ranges(request, total, &ranges, &count) && count == 1) {
        const goffset start = ranges[0].start, end = ranges[0].end;
        soup_message_headers_free_ranges(request, ranges);
        soup_message_headers_set_content_range(response, start, end, total);
        // The bytes are copied because Answer releases the mapping as soon as this returns.
        soup_server_message_set_response(message, type.c_str(), SOUP_MEMORY_COPY, contents + start,
                                         static_cast<gsize>(end - start + 1));
        soup_server_message_set_status(message, SOUP_STATUS_PARTIAL_CONTENT, nullptr);
        return;
    }
    if (ranges)
        soup_message_headers_free_ranges(request, ranges);
    soup_server_message_set_response(message, type.c_str(), SOUP_MEMORY_COPY, contents, static_cast<gsize>(total));
    soup_server_message_set_status(message, SOUP_STATUS_OK, nullptr);
}

} // namespace

void StaticSite::Impl::Answer(SoupServerMessage* message, const char* path)
{
    const char* method = soup_server_message_get_method(message);
    // libsoup interns method strings, so comparing pointers with its method constants is enough.
    if (method != SOUP_METHOD_GET && method != SOUP_METHOD_HEAD) {
        soup_server_message_set_status(message, SOUP_STATUS_NOT_IMPLEMENTED, nullptr);
        return;
    }
    const std::string file = FileFor(folder, path);
    // A missing file, a non-regular entry, a refused path or a failed mapping all give 404.
    GMappedFile* mapped = file.empty() || !g_file_test(file.c_str(), G_FILE_TEST_IS_REGULAR)
                              ? nullptr
                              : g_mapped_file_new(file.c_str(), FALSE, nullptr);
    if (!mapped) {
        soup_server_message_set_status(message, SOUP_STATUS_NOT_FOUND, nullptr);
        return;
    }
    AnswerWithBody(message, ContentType(file), mapped);
    g_mapped_file_unref(mapped);
}

StaticSite::StaticSite(std::string folder, std::string hostName) : impl(new Impl)
{
    impl->folder = std::move(folder);
    impl->hostName = std::move(hostName);
}

StaticSite::~StaticSite() = default;

bool StaticSite::Start(std::string* error)
{
    if (!g_file_test(impl->folder.c_str(), G_FILE_TEST_IS_DIR)) {
        *error = "no folder " + impl->folder;
        return false;
    }
    // The handler captures this, and the server lives inside impl, so it cannot outlive the site
    // it calls into.
    return impl->server.Start([](GError**) { return soup_server_new(nullptr, nullptr); }, false,
                              [this](SoupServerMessage* message, const char* path) { impl->Answer(message, path); },
                              error);
}

std::string StaticSite::Url(const std::string& path) const
{
    return "http://" + impl->hostName + ":" + std::to_string(impl->server.Port()) + path;
}
