#pragma once

#include "TestHttpServer.h"

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// A TestHttpServer (127.0.0.1 only) that answers from a thread and main
// context of its own, for tests whose own thread is busy being the host.
class BackgroundHttpServer {
public:
    // setUp runs on the server's thread before the first request is taken.
    explicit BackgroundHttpServer(const std::function<void(TestHttpServer&)>& setUp);
    ~BackgroundHttpServer();
    BackgroundHttpServer(const BackgroundHttpServer&) = delete;
    BackgroundHttpServer& operator=(const BackgroundHttpServer&) = delete;

    int Port() const { return port; }
    std::string Url(const std::string& path) const;
    // The requests seen so far.
    std::vector<TestHttpServer::SeenRequest> Requests();
    // Answers the requests held back (TestHttpServer::Hold).
    void ReleaseHeld();

private:
    // Runs work on the server's thread and waits until it has run.
    void RunThere(const std::function<void()>& work);

    GMainContext* context = nullptr;
    GMainLoop* loop = nullptr;
    std::unique_ptr<TestHttpServer> server;
    int port = 0;
    std::thread thread;
};
