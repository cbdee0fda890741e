#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// A small HTTP (or, with a self-signed certificate, HTTPS) server on
// 127.0.0.1 for tests, running on a thread of its own. Each path answers
// with a fixed response; unknown paths answer 404.
class LocalHttpServer {
public:
    struct Response {
        // Routes are given as {status, body}, {status, body, location}, ...
        Response(int status = 200, std::string body = {}, std::string location = {}, bool stall = false,
                 std::string contentType = "text/plain")
            : status(status), body(std::move(body)), location(std::move(location)), stall(stall),
              contentType(std::move(contentType))
        {
        }
        int status;
        std::string body;
        // A redirection target, sent with a 302 status.
        std::string location;
        // Never answered: the request stays open until the server stops.
        bool stall;
        std::string contentType;
    };

    explicit LocalHttpServer(bool https = false);
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    void Route(const std::string& path, const Response& response);
    // "http://127.0.0.1:<port>" + path.
    std::string Url(const std::string& path) const;
    // "127.0.0.1:<port>".
    std::string HostAndPort() const;
    // Path and query of each request received, in order.
    std::vector<std::string> Requests() const;
    // The value of a request header of the last request; "" when absent.
    std::string LastHeader(const std::string& name) const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl;
};
