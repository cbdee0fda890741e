/*
 * A loopback HTTP server on libsoup. The constructor listens on an OS-chosen IPv4 port and sends
 * every path to Handle. Handle records each request, answers 407 to requests for other hosts that
 * lack the expected proxy credentials, and parks requests for held paths paused. Every other
 * request is answered by Answer from the replies that Serve stored, or with 404. ReleaseHeld
 * replies to the parked messages and resumes them.
 */
#include "TestHttpServer.h"

#include <stdexcept>

namespace {

// An absent header answers "", so the recorded fields and the credential comparison need no null
// checks.
std::string Header(SoupServerMessage* message, const char* name)
{
    const char* value = soup_message_headers_get_one(soup_server_message_get_request_headers(message), name);
    return value ? value : "";
}

void Respond(SoupServerMessage* message, int status, const std::string& contentType, const std::string& body)
{
    soup_server_message_set_status(message, status, nullptr);
    // SOUP_MEMORY_COPY copies the body, so the reply string need not outlive the call.
    soup_server_message_set_response(message, contentType.c_str(), SOUP_MEMORY_COPY, body.data(), body.size());
}

} // namespace

TestHttpServer::TestHttpServer()
{
    server = soup_server_new("server-header", "kestu-test", nullptr);
    GError* error = nullptr;
    GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
    // Port 0 lets the OS choose. The real port is read back from the server's URIs once it is
    // listening.
    GSocketAddress* address = g_inet_socket_address_new(loopback, 0);
    if (!soup_server_listen(server, address, SoupServerListenOptions(0), &error))
        throw std::runtime_error(error->message);
    g_object_unref(address);
    g_object_unref(loopback);
    // A null path makes Handle receive every request, whatever its path.
    soup_server_add_handler(server, nullptr, Handle, this, nullptr);

    GSList* uris = soup_server_get_uris(server);
    // The port is taken from the first listening URI, which is then freed with the rest of the
    // list.
    port = g_uri_get_port(static_cast<GUri*>(uris->data));
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
}

TestHttpServer::~TestHttpServer()
{
    soup_server_disconnect(server);
    g_object_unref(server);
}

void TestHttpServer::Serve(const std::string& path, Reply reply)
{
    replies[path] = std::move(reply);
}

void TestHttpServer::RequireProxyCredentials(const std::string& user, const std::string& password)
{
    // An empty user name clears the requirement, after which ProxyAuthorised accepts any request.
    if (user.empty()) {
        expectedProxyAuth.clear();
        return;
    }
    // The credentials are joined as user:password and base64-encoded into the Basic form that is
    // compared with the whole header.
    std::string pair = user + ":" + password;
    gchar* encoded = g_base64_encode(reinterpret_cast<const guchar*>(pair.data()), pair.size());
    expectedProxyAuth = std::string("Basic ") + encoded;
    g_free(encoded);
}

std::string TestHttpServer::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(port) + path;
}

bool TestHttpServer::ProxyAuthorised(SoupServerMessage* message) const
{
    return expectedProxyAuth.empty() || Header(message, "Proxy-Authorization") == expectedProxyAuth;
}

void TestHttpServer::Handle(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*, gpointer data)
{
    auto* self = static_cast<TestHttpServer*>(data);
    GUri* uri = soup_server_message_get_uri(message);
    const char* host = g_uri_get_host(uri);
    SeenRequest seen{path, host ? host : "", Header(message, "Proxy-Authorization"), Header(message, "Cookie"),
                     Header(message, "User-Agent")};
    self->requests.push_back(seen);

    bool throughProxy = seen.host != "127.0.0.1";
    if (throughProxy && !self->ProxyAuthorised(message)) {
        soup_message_headers_replace(soup_server_message_get_response_headers(message), "Proxy-Authenticate",
                                     "Basic realm=\"kestu-proxy\"");
        Respond(message, 407, "text/plain", "proxy credentials needed");
        return;
    }
    // A paused message keeps its connection open with no reply until ReleaseHeld answers it.
    if (self->heldPaths.count(path)) {
        soup_server_message_pause(message);
        self->heldMessages.emplace_back(message, path);
        return;
    }
    self->Answer(message, path);
}

void TestHttpServer::Answer(SoupServerMessage* message, const std::string& path) const
{
    auto found = replies.find(path);
    if (found == replies.end()) {
        Respond(message, 404, "text/plain", "not here");
        return;
    }
    Respond(message, found->second.status, found->second.contentType, found->second.body);
}

void TestHttpServer::ReleaseHeld()
{
    // Clearing heldPaths first lets new requests for those paths be answered at once. Each parked
    // message gets its reply set before it is resumed.
    heldPaths.clear();
    for (const auto& held : heldMessages) {
        Answer(held.first, held.second);
        soup_server_message_unpause(held.first);
    }
    heldMessages.clear();
}
