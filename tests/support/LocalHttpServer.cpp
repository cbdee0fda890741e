// SPDX-License-Identifier: LGPL-2.1-or-later
#include "LocalHttpServer.h"

#include "LoopbackServer.h"

#include <mutex>
#include <set>
#include <stdexcept>

// State shared by the caller threads and the server thread; every container is read and changed
// only under lock.
struct LocalHttpServer::Impl {
    bool https = false;

    // Mutable so the const readers can take it.
    mutable std::mutex lock;
    std::map<std::string, Response> routes;
    std::map<std::string, std::string> redirects;
    std::set<std::string> heldPaths;
    // Paused on the server's thread, answered there by ReleaseHeld.
    std::vector<std::pair<SoupServerMessage*, std::string>> heldMessages;
    // Empty means proxied requests need no credentials.
    std::string expectedProxyAuthorization;
    std::vector<Request> requests;

    // On the server's thread.
    void Take(SoupServerMessage* message, const char* path);
    // Takes lock itself, so it must be called without the lock held.
    void Answer(SoupServerMessage* message, const std::string& path);

    // Last, so that it stops serving before the routes go.
    LoopbackServer server;
};

namespace {

// Without https this makes a plain server. With it, the server gets the certificate from
// KESTU_TEST_CERTIFICATE, and this function drops its own reference once the server is made. A
// certificate that fails to load leaves error set and returns null.
SoupServer* NewServer(bool https, GError** error)
{
    if (!https)
        return soup_server_new("server-header", "kestu-test", nullptr);
    GTlsCertificate* certificate = g_tls_certificate_new_from_file(KESTU_TEST_CERTIFICATE, error);
    if (!certificate)
        return nullptr;
    SoupServer* server = soup_server_new("server-header", "kestu-test", "tls-certificate", certificate, nullptr);
    g_object_unref(certificate);
    return server;
}

// SOUP_MEMORY_COPY makes libsoup copy the body, so body may go away after the call.
void Respond(SoupServerMessage* message, int status, const std::string& contentType, const std::string& body)
{
    soup_server_message_set_status(message, status, nullptr);
    soup_server_message_set_response(message, contentType.c_str(), SOUP_MEMORY_COPY, body.data(), body.size());
}

// The target joins path and query: path /a.js with query x=1 gives /a.js?x=1. Header names are
// lower-cased, and a repeated header keeps its last value.
LocalHttpServer::Request Describe(SoupServerMessage* message, const char* path)
{
    GUri* uri = soup_server_message_get_uri(message);
    LocalHttpServer::Request request;
    request.target = path;
    if (const char* query = g_uri_get_query(uri))
        request.target += std::string("?") + query;
    const char* host = g_uri_get_host(uri);
    request.host = host ? host : "";
    SoupMessageHeadersIter iter;
    soup_message_headers_iter_init(&iter, soup_server_message_get_request_headers(message));
    const char* name;
    const char* value;
    while (soup_message_headers_iter_next(&iter, &name, &value)) {
        gchar* lower = g_ascii_strdown(name, -1);
        request.headers[lower] = value;
        g_free(lower);
    }
    return request;
}

} // namespace

std::string LocalHttpServer::Request::Header(const std::string& name) const
{
    auto header = headers.find(name);
    return header == headers.end() ? std::string() : header->second;
}

void LocalHttpServer::Impl::Take(SoupServerMessage* message, const char* path)
{
    Request request = Describe(message, path);
    std::unique_lock<std::mutex> guard(lock);
    const bool throughProxy = request.host != "127.0.0.1";
    const bool authorised = expectedProxyAuthorization.empty() ||
                            request.Header("proxy-authorization") == expectedProxyAuthorization;
    // Every request is logged, including those refused or held.
    requests.push_back(std::move(request));
    // A refused proxy request gets 407 with a Basic challenge and is never held.
    if (throughProxy && !authorised) {
        soup_message_headers_replace(soup_server_message_get_response_headers(message), "Proxy-Authenticate",
                                     "Basic realm=\"kestu-proxy\"");
        Respond(message, 407, "text/plain", "proxy credentials needed");
        return;
    }
    // A held request is paused and kept with its path until ReleaseHeld answers it.
    if (heldPaths.count(path)) {
        soup_server_message_pause(message);
        heldMessages.emplace_back(message, path);
        return;
    }
    // The lock is dropped first because Answer takes it again, and std::mutex is not recursive.
    guard.unlock();
    Answer(message, path);
}

void LocalHttpServer::Impl::Answer(SoupServerMessage* message, const std::string& path)
{
    std::lock_guard<std::mutex> guard(lock);
    auto redirect = redirects.find(path);
    // A redirect wins over a route for the same path; with neither, the answer is 404.
    if (redirect != redirects.end()) {
        soup_server_message_set_redirect(message, 302, redirect->second.c_str());
        return;
    }
    auto route = routes.find(path);
    if (route == routes.end()) {
        Respond(message, 404, "text/plain", "not found");
        return;
    }
    Respond(message, route->second.status, route->second.contentType, route->second.body);
}

LocalHttpServer::LocalHttpServer(bool https) : impl(new Impl)
{
    impl->https = https;
    std::string error;
    // Take runs on the server's thread through this handler; a failed start throws with the
    // server's message.
    if (!impl->server.Start([https](GError** why) { return NewServer(https, why); }, https,
                            [this](SoupServerMessage* message, const char* path) { impl->Take(message, path); },
                            &error))
        throw std::runtime_error("local HTTP server: " + error);
}

LocalHttpServer::~LocalHttpServer() = default;

void LocalHttpServer::Route(const std::string& path, const Response& response)
{
    std::lock_guard<std::mutex> guard(impl->lock);
    // Response has no default constructor, so routes[path] would not compile; insert_or_assign
    // also replaces an earlier route.
    impl->routes.insert_or_assign(path, response);
}

void LocalHttpServer::Redirect(const std::string& path, const std::string& location)
{
    std::lock_guard<std::mutex> guard(impl->lock);
    impl->redirects[path] = location;
}

void LocalHttpServer::Hold(const std::string& path)
{
    std::lock_guard<std::mutex> guard(impl->lock);
    impl->heldPaths.insert(path);
}

void LocalHttpServer::ReleaseHeld()
{
    // Runs on the server's thread. The held list is swapped out under the lock, and heldPaths is
    // cleared so later requests are answered at once. Answering happens after the lock is dropped,
    // since Answer takes it itself.
    impl->server.RunThere([this] {
        std::vector<std::pair<SoupServerMessage*, std::string>> held;
        {
            std::lock_guard<std::mutex> guard(impl->lock);
            impl->heldPaths.clear();
            held.swap(impl->heldMessages);
        }
        for (const auto& [message, path] : held) {
            impl->Answer(message, path);
            // The response is set before unpausing, so the message resumes with it ready.
            soup_server_message_unpause(message);
        }
    });
}

void LocalHttpServer::RequireProxyCredentials(const std::string& user, const std::string& password)
{
    std::string expected;
    if (!user.empty()) {
        // Basic credentials are "Basic " plus the base64 of user:password. An empty user leaves
        // expected empty, which turns the check off.
        const std::string pair = user + ":" + password;
        gchar* encoded = g_base64_encode(reinterpret_cast<const guchar*>(pair.data()), pair.size());
        expected = std::string("Basic ") + encoded;
        g_free(encoded);
    }
    std::lock_guard<std::mutex> guard(impl->lock);
    impl->expectedProxyAuthorization = expected;
}

std::string LocalHttpServer::HostAndPort() const
{
    return "127.0.0.1:" + std::to_string(impl->server.Port());
}

int LocalHttpServer::Port() const
{
    return impl->server.Port();
}

std::string LocalHttpServer::Url(const std::string& path) const
{
    // The scheme follows the https flag given at construction.
    return std::string(impl->https ? "https://" : "http://") + HostAndPort() + path;
}

std::vector<std::string> LocalHttpServer::Requests() const
{
    std::lock_guard<std::mutex> guard(impl->lock);
    std::vector<std::string> targets;
    for (const Request& request : impl->requests)
        targets.push_back(request.target);
    return targets;
}

std::vector<LocalHttpServer::Request> LocalHttpServer::RequestDetails() const
{
    std::lock_guard<std::mutex> guard(impl->lock);
    // Returns a copy made under the lock.
    return impl->requests;
}

std::string LocalHttpServer::LastHeader(const std::string& name) const
{
    std::lock_guard<std::mutex> guard(impl->lock);
    // Empty when no request has arrived yet.
    return impl->requests.empty() ? std::string() : impl->requests.back().Header(name);
}
