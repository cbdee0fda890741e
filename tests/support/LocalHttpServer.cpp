// SPDX-License-Identifier: LGPL-2.1-or-later
#include "LocalHttpServer.h"

#include <libsoup/soup.h>

#include <future>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

struct LocalHttpServer::Impl {
    bool https = false;
    GMainContext* context = nullptr;
    GMainLoop* loop = nullptr;
    SoupServer* server = nullptr;
    int port = 0;
    std::thread thread;

    mutable std::mutex lock;
    std::map<std::string, Response> routes;
    std::map<std::string, std::string> redirects;
    std::set<std::string> heldPaths;
    // Paused on the server's thread, answered there by ReleaseHeld.
    std::vector<std::pair<SoupServerMessage*, std::string>> heldMessages;
    std::string expectedProxyAuthorization;
    std::vector<Request> requests;

    void Run(std::promise<std::string>& started);
    // On the server's thread.
    void Take(SoupServerMessage* message, const char* path);
    void Answer(SoupServerMessage* message, const std::string& path);
    // Runs work on the server's thread and waits until it has run.
    void RunThere(std::function<void()> work);
};

namespace {

void HandleRequest(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*, gpointer data)
{
    static_cast<LocalHttpServer::Impl*>(data)->Take(message, path);
}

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

void Respond(SoupServerMessage* message, int status, const std::string& contentType, const std::string& body)
{
    soup_server_message_set_status(message, status, nullptr);
    soup_server_message_set_response(message, contentType.c_str(), SOUP_MEMORY_COPY, body.data(), body.size());
}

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
    requests.push_back(std::move(request));
    if (throughProxy && !authorised) {
        soup_message_headers_replace(soup_server_message_get_response_headers(message), "Proxy-Authenticate",
                                     "Basic realm=\"kestu-proxy\"");
        Respond(message, 407, "text/plain", "proxy credentials needed");
        return;
    }
    if (heldPaths.count(path)) {
        soup_server_message_pause(message);
        heldMessages.emplace_back(message, path);
        return;
    }
    guard.unlock();
    Answer(message, path);
}

void LocalHttpServer::Impl::Answer(SoupServerMessage* message, const std::string& path)
{
    std::lock_guard<std::mutex> guard(lock);
    auto redirect = redirects.find(path);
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

void LocalHttpServer::Impl::Run(std::promise<std::string>& started)
{
    g_main_context_push_thread_default(context);
    GError* error = nullptr;
    server = NewServer(https, &error);
    const SoupServerListenOptions options = static_cast<SoupServerListenOptions>(
        SOUP_SERVER_LISTEN_IPV4_ONLY | (https ? SOUP_SERVER_LISTEN_HTTPS : 0));
    if (!server || !soup_server_listen_local(server, 0, options, &error)) {
        started.set_value(error ? error->message : "cannot start server");
        g_clear_error(&error);
        g_main_context_pop_thread_default(context);
        return;
    }
    soup_server_add_handler(server, nullptr, HandleRequest, this, nullptr);
    GSList* uris = soup_server_get_uris(server);
    port = g_uri_get_port(static_cast<GUri*>(uris->data));
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
    started.set_value("");
    g_main_loop_run(loop);
    soup_server_disconnect(server);
    g_object_unref(server);
    g_main_context_pop_thread_default(context);
}

void LocalHttpServer::Impl::RunThere(std::function<void()> work)
{
    std::promise<void> done;
    std::pair<std::function<void()>*, std::promise<void>*> errand{&work, &done};
    g_main_context_invoke(
        context,
        [](gpointer data) -> gboolean {
            auto* errand = static_cast<std::pair<std::function<void()>*, std::promise<void>*>*>(data);
            (*errand->first)();
            errand->second->set_value();
            return G_SOURCE_REMOVE;
        },
        &errand);
    done.get_future().wait();
}

LocalHttpServer::LocalHttpServer(bool https) : impl(new Impl)
{
    impl->https = https;
    impl->context = g_main_context_new();
    impl->loop = g_main_loop_new(impl->context, FALSE);
    std::promise<std::string> started;
    std::future<std::string> result = started.get_future();
    impl->thread = std::thread([this, &started] { impl->Run(started); });
    const std::string error = result.get();
    if (!error.empty()) {
        impl->thread.join();
        throw std::runtime_error("local HTTP server: " + error);
    }
}

LocalHttpServer::~LocalHttpServer()
{
    impl->RunThere([this] { g_main_loop_quit(impl->loop); });
    impl->thread.join();
    g_main_loop_unref(impl->loop);
    g_main_context_unref(impl->context);
}

void LocalHttpServer::Route(const std::string& path, const Response& response)
{
    std::lock_guard<std::mutex> guard(impl->lock);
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
    impl->RunThere([this] {
        std::vector<std::pair<SoupServerMessage*, std::string>> held;
        {
            std::lock_guard<std::mutex> guard(impl->lock);
            impl->heldPaths.clear();
            held.swap(impl->heldMessages);
        }
        for (const auto& [message, path] : held) {
            impl->Answer(message, path);
            soup_server_message_unpause(message);
        }
    });
}

void LocalHttpServer::RequireProxyCredentials(const std::string& user, const std::string& password)
{
    std::string expected;
    if (!user.empty()) {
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
    return "127.0.0.1:" + std::to_string(impl->port);
}

int LocalHttpServer::Port() const
{
    return impl->port;
}

std::string LocalHttpServer::Url(const std::string& path) const
{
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
    return impl->requests;
}

std::string LocalHttpServer::LastHeader(const std::string& name) const
{
    std::lock_guard<std::mutex> guard(impl->lock);
    return impl->requests.empty() ? std::string() : impl->requests.back().Header(name);
}
