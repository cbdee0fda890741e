#include "LocalHttpServer.h"

#include <libsoup/soup.h>

#include <future>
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
    std::vector<std::string> requests;
    std::map<std::string, std::string> lastHeaders;

    void Run(std::promise<std::string>& started);
    void Answer(SoupServerMessage* message, const char* path);
};

namespace {

void HandleRequest(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*, gpointer data)
{
    static_cast<LocalHttpServer::Impl*>(data)->Answer(message, path);
}

SoupServer* NewServer(bool https, GError** error)
{
    if (!https)
        return soup_server_new(nullptr, nullptr);
    GTlsCertificate* certificate = g_tls_certificate_new_from_file(KESTU_TEST_CERTIFICATE, error);
    if (!certificate)
        return nullptr;
    SoupServer* server = soup_server_new("tls-certificate", certificate, nullptr);
    g_object_unref(certificate);
    return server;
}

} // namespace

void LocalHttpServer::Impl::Answer(SoupServerMessage* message, const char* path)
{
    std::string target = path;
    if (const char* query = g_uri_get_query(soup_server_message_get_uri(message)))
        target += std::string("?") + query;
    Response response;
    {
        std::lock_guard<std::mutex> guard(lock);
        requests.push_back(target);
        lastHeaders.clear();
        SoupMessageHeadersIter iter;
        soup_message_headers_iter_init(&iter, soup_server_message_get_request_headers(message));
        const char* name;
        const char* value;
        while (soup_message_headers_iter_next(&iter, &name, &value)) {
            gchar* lower = g_ascii_strdown(name, -1);
            lastHeaders[lower] = value;
            g_free(lower);
        }
        auto route = routes.find(path);
        if (route == routes.end()) {
            response.status = 404;
            response.body = "not found";
        } else {
            response = route->second;
        }
    }
    if (response.stall) {
        soup_server_message_pause(message);
        return;
    }
    if (!response.location.empty()) {
        soup_server_message_set_redirect(message, 302, response.location.c_str());
        return;
    }
    soup_server_message_set_status(message, response.status, nullptr);
    soup_server_message_set_response(message, response.contentType.c_str(), SOUP_MEMORY_COPY, response.body.data(),
                                     response.body.size());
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
    GMainLoop* loop = impl->loop;
    g_main_context_invoke(
        impl->context,
        [](gpointer data) -> gboolean {
            g_main_loop_quit(static_cast<GMainLoop*>(data));
            return G_SOURCE_REMOVE;
        },
        loop);
    impl->thread.join();
    g_main_loop_unref(impl->loop);
    g_main_context_unref(impl->context);
}

void LocalHttpServer::Route(const std::string& path, const Response& response)
{
    std::lock_guard<std::mutex> guard(impl->lock);
    impl->routes[path] = response;
}

std::string LocalHttpServer::HostAndPort() const
{
    return "127.0.0.1:" + std::to_string(impl->port);
}

std::string LocalHttpServer::Url(const std::string& path) const
{
    return std::string(impl->https ? "https://" : "http://") + HostAndPort() + path;
}

std::vector<std::string> LocalHttpServer::Requests() const
{
    std::lock_guard<std::mutex> guard(impl->lock);
    return impl->requests;
}

std::string LocalHttpServer::LastHeader(const std::string& name) const
{
    std::lock_guard<std::mutex> guard(impl->lock);
    auto header = impl->lastHeaders.find(name);
    return header == impl->lastHeaders.end() ? std::string() : header->second;
}
