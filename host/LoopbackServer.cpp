// SPDX-License-Identifier: LGPL-2.1-or-later
#include "LoopbackServer.h"

namespace {

void HandleRequest(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*, gpointer data)
{
    (*static_cast<LoopbackServer::Handler*>(data))(message, path);
}

} // namespace

LoopbackServer::~LoopbackServer()
{
    if (thread.joinable()) {
        // Quitting the loop lets Run disconnect and release the server on its own thread before
        // join returns; the loop and context are released only after that.
        RunThere([this] { g_main_loop_quit(loop); });
        thread.join();
    }
    if (loop)
        g_main_loop_unref(loop);
    if (context)
        g_main_context_unref(context);
}

bool LoopbackServer::Start(const Maker& make, bool https, Handler serve, std::string* error)
{
    handler = std::move(serve);
    context = g_main_context_new();
    loop = g_main_loop_new(context, FALSE);
    std::promise<std::string> started;
    std::future<std::string> result = started.get_future();
    // make and started are captured by reference; Run uses them only before it sets the promise,
    // and Start waits for that before returning.
    thread = std::thread([this, &make, https, &started] { Run(make, https, started); });
    *error = result.get();
    if (error->empty())
        return true;
    // On failure Run has already returned, so the join does not block.
    thread.join();
    return false;
}

void LoopbackServer::Run(const Maker& make, bool https, std::promise<std::string>& started)
{
    g_main_context_push_thread_default(context);
    GError* error = nullptr;
    SoupServer* server = make(&error);
    const auto options =
        static_cast<SoupServerListenOptions>(SOUP_SERVER_LISTEN_IPV4_ONLY | (https ? SOUP_SERVER_LISTEN_HTTPS : 0));
    // Port 0 lets the system choose; with https, the certificate comes from the server that make
    // built.
    if (!server || !soup_server_listen_local(server, 0, options, &error)) {
        started.set_value(error ? error->message : "cannot start the server");
        g_clear_error(&error);
        if (server)
            g_object_unref(server);
        g_main_context_pop_thread_default(context);
        return;
    }
    soup_server_add_handler(server, nullptr, HandleRequest, &handler, nullptr);
    GSList* uris = soup_server_get_uris(server);
    // The port is taken from the first URI the server reports, 0 if it reports none.
    port = uris ? g_uri_get_port(static_cast<GUri*>(uris->data)) : 0;
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
    // Start wakes here, before the loop runs; work sent with RunThere meanwhile waits in the
    // context until the loop dispatches it.
    started.set_value(std::string());
    g_main_loop_run(loop);
    soup_server_disconnect(server);
    g_object_unref(server);
    g_main_context_pop_thread_default(context);
}

void LoopbackServer::RunThere(std::function<void()> work)
{
    std::promise<void> done;
    // The errand and the promise live on this stack frame; this is sound because the function
    // waits below until the callback has finished with them.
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
