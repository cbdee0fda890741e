// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

// A small HTTP (or, with a self-signed certificate, HTTPS) server on
// 127.0.0.1 for tests and benchmarks. Each path answers with a fixed
// response; unknown paths answer 404. It is also a proxy for requests for
// an absolute address of another host: those it answers itself, from the
// same routes, after an optional Basic credential challenge.
//
// Threads: it serves from a thread and main context of its own; every
// member may be called from any other thread.
class LocalHttpServer {
public:
    struct Response {
        Response(int status, std::string contentType, std::string body)
            : status(status), contentType(std::move(contentType)), body(std::move(body))
        {
        }
        int status;
        std::string contentType;
        std::string body;
    };

    struct Request {
        // Path and query ("/a.js?x=1").
        std::string target;
        // The host of the address asked for: another than 127.0.0.1 when
        // the request came through the proxy.
        std::string host;
        // Names in lower case.
        std::map<std::string, std::string> headers;
        // The value of a header; "" when absent.
        std::string Header(const std::string& name) const;
    };

    explicit LocalHttpServer(bool https = false);
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    void Route(const std::string& path, const Response& response);
    // Answers path with a 302 to location.
    void Redirect(const std::string& path, const std::string& location);
    // Requests for path wait unanswered until ReleaseHeld, or until the
    // server stops.
    void Hold(const std::string& path);
    // Answers the requests held so far and holds no path any more.
    void ReleaseHeld();
    // Requests through the proxy must carry these credentials; an empty user
    // needs none.
    void RequireProxyCredentials(const std::string& user, const std::string& password);

    // "http://127.0.0.1:<port>" + path.
    std::string Url(const std::string& path) const;
    // "127.0.0.1:<port>".
    std::string HostAndPort() const;
    int Port() const;
    // The target of each request received, in order.
    std::vector<std::string> Requests() const;
    // Each request received, in order.
    std::vector<Request> RequestDetails() const;
    // A header of the last request; "" when absent.
    std::string LastHeader(const std::string& name) const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl;
};
