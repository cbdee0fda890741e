/*
 * Runs a TestHttpServer on a thread with its own GLib main context and loop, so the server answers
 * while the test's thread is busy. The constructor starts the loop thread, then uses RunThere to
 * build the server and run setUp there. Requests and ReleaseHeld also go through RunThere: each
 * posts its work as an idle source on that context and blocks until it has run. The destructor
 * quits the loop; the thread then drops the server before leaving its context, and only after the
 * join are the loop and context released.
 */
#include "BackgroundHttpServer.h"

#include <condition_variable>
#include <mutex>

namespace {

// One piece of work for the server's thread. It lives on the caller's stack, so the caller must
// not return before finished is set.
struct Errand {
    std::function<void()> work;
    std::mutex lock;
    std::condition_variable done;
    bool finished = false;
};

// Sets finished under the lock, so the waiting caller cannot miss the notify. G_SOURCE_REMOVE
// makes the idle source run only once.
gboolean RunErrand(gpointer data)
{
    auto* errand = static_cast<Errand*>(data);
    errand->work();
    std::lock_guard<std::mutex> hold(errand->lock);
    errand->finished = true;
    errand->done.notify_all();
    return G_SOURCE_REMOVE;
}

} // namespace

BackgroundHttpServer::BackgroundHttpServer(const std::function<void(TestHttpServer&)>& setUp)
    : context(g_main_context_new()), loop(g_main_loop_new(context, FALSE))
{
    thread = std::thread([this] {
        // The context becomes this thread's default before the server exists, so GLib sources it
        // creates on the thread-default context run on this loop.
        g_main_context_push_thread_default(context);
        g_main_loop_run(loop);
        // Dropped here, on the loop's own thread and still inside its context, after
        // g_main_loop_run has returned.
        server.reset();
        g_main_context_pop_thread_default(context);
    });
    RunThere([&] {
        server.reset(new TestHttpServer());
        setUp(*server);
        port = server->Port();
    });
}

BackgroundHttpServer::~BackgroundHttpServer()
{
    // The join waits for the thread to reset the server, so the loop and context are unreferenced
    // only afterwards.
    g_main_loop_quit(loop);
    thread.join();
    g_main_loop_unref(loop);
    g_main_context_unref(context);
}

std::string BackgroundHttpServer::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(port) + path;
}

std::vector<TestHttpServer::SeenRequest> BackgroundHttpServer::Requests()
{
    std::vector<TestHttpServer::SeenRequest> requests;
    RunThere([&] { requests = server->Requests(); });
    return requests;
}

void BackgroundHttpServer::ReleaseHeld()
{
    RunThere([&] { server->ReleaseHeld(); });
}

void BackgroundHttpServer::RunThere(const std::function<void()>& work)
{
    Errand errand;
    errand.work = work;
    GSource* source = g_idle_source_new();
    g_source_set_callback(source, RunErrand, &errand, nullptr);
    g_source_attach(source, context);
    g_source_unref(source);
    std::unique_lock<std::mutex> hold(errand.lock);
    // The wait also keeps errand and the captured references alive until RunErrand has finished
    // with them.
    errand.done.wait(hold, [&] { return errand.finished; });
}
