// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <libsoup/soup.h>

#include <functional>
#include <future>
#include <string>
#include <thread>

// A libsoup server on 127.0.0.1, at a port the system chooses, serving from
// a thread and main context of its own until the object goes. The local site
// of the host programs and the tests' HTTP server run on it.
//
// Threads: Start, Port, RunThere and the destructor on any thread but the
// server's; the handler runs on the server's thread.
class LoopbackServer {
public:
    // Makes the server (on the server's thread); null with *error set when
    // it cannot.
    using Maker = std::function<SoupServer*(GError** error)>;
    using Handler = std::function<void(SoupServerMessage* message, const char* path)>;

    LoopbackServer() = default;
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // Listens (over TLS when https, with the certificate make gave the
    // server) and serves with handler; false with *error when it cannot.
    bool Start(const Maker& make, bool https, Handler handler, std::string* error);
    int Port() const { return port; }
    // Runs work on the server's thread and waits until it has run.
    void RunThere(std::function<void()> work);

private:
    // The server thread's body; started says, before the loop runs,
    // whether it listens.
    void Run(const Maker& make, bool https, std::promise<std::string>& started);

    Handler handler;
    GMainContext* context = nullptr;
    GMainLoop* loop = nullptr;
    int port = 0;
    std::thread thread;
};
