// SPDX-License-Identifier: LGPL-2.1-or-later
#include "Preflight.h"

#include <glib.h>
#include <libsoup/soup.h>
#include <unistd.h>

namespace preflight {

namespace {

// Checks, before the player starts, that a page, a control script and the player folder can be
// used, so a mistake gets a message. Page and Script first turn an existing local path into a file
// URI with AddressOf, then act on the scheme. File addresses must name a readable regular file,
// and http(s) addresses may be fetched once through a fresh libsoup session that times out after
// kProbeTimeoutSeconds. Every check reports success as an empty error string, and a Checked result
// holds either an address or an error, never both.
constexpr unsigned kProbeTimeoutSeconds = 15;

// A local path becomes a file address; anything else is left as given.
std::string AddressOf(const std::string& given)
{
    // A text that already has a scheme, or a path that does not exist, is returned unchanged, so
    // the caller's scheme check can refuse it with the text the user gave.
    if (g_uri_peek_scheme(given.c_str()) != nullptr || !g_file_test(given.c_str(), G_FILE_TEST_EXISTS))
        return given;
    gchar* absolute = g_canonicalize_filename(given.c_str(), nullptr);
    gchar* uri = g_filename_to_uri(absolute, nullptr, nullptr);
    std::string address = uri ? uri : given;
    g_free(uri);
    g_free(absolute);
    return address;
}

std::string ReadableFileError(const std::string& address)
{
    // This yields NULL for anything that is not a local file URI, which is reported as such.
    gchar* path = g_filename_from_uri(address.c_str(), nullptr, nullptr);
    if (!path)
        return "not a local file address";
    std::string error;
    // A directory or other non-regular entry counts as "no such file"; only a regular file goes on
    // to the read-permission test.
    if (!g_file_test(path, G_FILE_TEST_IS_REGULAR))
        error = std::string("no such file: ") + path;
    else if (access(path, R_OK) != 0)
        error = std::string("cannot read ") + path;
    g_free(path);
    return error;
}

// "" when the address answers with a status below 400.
std::string ReachError(const std::string& address)
{
    // A session is made and freed for each probe, so no connection or state is carried from one
    // check to the next.
    SoupSession* session = soup_session_new_with_options("timeout", kProbeTimeoutSeconds, nullptr);
    SoupMessage* message = soup_message_new(SOUP_METHOD_GET, address.c_str());
    std::string error;
    if (!message) {
        error = "not a valid address";
    } else {
        GError* failure = nullptr;
        // The call blocks until the response headers arrive. The status is judged from those
        // headers alone; the body stream is only closed and released, never read.
        GInputStream* body = soup_session_send(session, message, nullptr, &failure);
        const unsigned status = soup_message_get_status(message);
        // A null stream means the request itself failed, so the GError text is used when there is
        // one; the status is only consulted once a stream was returned.
        if (!body)
            error = std::string("cannot reach it: ") + (failure ? failure->message : "no answer");
        else if (status >= 400)
            error = "it answers " + std::to_string(status) + " " + (soup_message_get_reason_phrase(message)
                                                                        ? soup_message_get_reason_phrase(message)
                                                                        : "");
        if (body) {
            g_input_stream_close(body, nullptr, nullptr);
            g_object_unref(body);
        }
        g_clear_error(&failure);
        g_object_unref(message);
    }
    g_object_unref(session);
    return error;
}

std::string SchemeOf(const std::string& address)
{
    const char* scheme = g_uri_peek_scheme(address.c_str());
    return scheme ? scheme : "";
}

} // namespace

Checked Page(const std::string& given, bool reach)
{
    const std::string address = AddressOf(given);
    const std::string scheme = SchemeOf(address);
    GError* failure = nullptr;
    GUri* parsed = g_uri_parse(address.c_str(), G_URI_FLAGS_NONE, &failure);
    const bool hasHost = parsed && g_uri_get_host(parsed) && *g_uri_get_host(parsed);
    if (parsed)
        g_uri_unref(parsed);
    g_clear_error(&failure);
    // No scheme means the text was neither an address nor an existing path, e.g.
    // "example.com/video" with no such file in the current directory.
    if (scheme.empty() || !parsed)
        return {"", "\"" + given + "\" is not a web address or a local file (give e.g. https://example.com/video)"};
    std::string error;
    // Without reach, an http(s) page only needs a host; with it, the address must answer below
    // 400.
    if (scheme == "http" || scheme == "https")
        error = !hasHost ? "the address names no host" : reach ? ReachError(address) : std::string();
    else if (scheme == "file")
        error = ReadableFileError(address);
    else if (scheme != "about")
        error = "the player does not load " + scheme + ": addresses";
    if (!error.empty())
        return {"", "cannot play " + given + ": " + error};
    // The converted address is returned, not the text as given, so a relative path reaches the
    // player as an absolute file URI.
    return {address, ""};
}

Checked Script(const std::string& given)
{
    const std::string address = AddressOf(given);
    const std::string scheme = SchemeOf(address);
    std::string error;
    // Unlike Page, about: is not accepted here and an http(s) script is always fetched. Any other
    // scheme is refused, saying "no such file" unless the given text exists as a path.
    if (scheme == "file")
        error = ReadableFileError(address);
    else if (scheme == "http" || scheme == "https")
        error = ReachError(address);
    else
        error = g_file_test(given.c_str(), G_FILE_TEST_EXISTS) ? "not a control script" : "no such file";
    if (!error.empty())
        return {"", "the control script " + given + " does not load: " + error};
    return {address, ""};
}

std::string PlayerFolder(const std::string& folder, const std::string& programName)
{
    // The program must both exist and be executable by this process, and an empty string means
    // both held.
    const std::string program = folder + "/" + programName;
    if (!g_file_test(program.c_str(), G_FILE_TEST_EXISTS))
        return "no player program " + program +
               " (name the player's run directory with --player-dir or KESTU_PLAYER_DIR)";
    if (access(program.c_str(), X_OK) != 0)
        return "the player program " + program + " is not executable";
    return std::string();
}

} // namespace preflight
