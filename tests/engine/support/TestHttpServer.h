#pragma once

#include <libsoup/soup.h>

#include <map>
#include <set>
#include <string>
#include <vector>

// A small HTTP server on 127.0.0.1 for engine tests, served from the test's
// own main loop. It answers fixture paths with a given status and body, and
// also acts as a proxy for absolute-address requests: those it answers
// itself, after an optional Basic credential challenge.
class TestHttpServer {
public:
    struct Reply {
        int status = 200;
        std::string contentType = "text/html";
        std::string body;
    };

    struct SeenRequest {
        std::string uri;        // as requested (absolute when through the proxy)
        std::string host;       // host of the requested address
        std::string proxyAuth;  // the request's Proxy-Authorization header
        std::string cookie;     // the request's Cookie header
        std::string userAgent;
    };

    TestHttpServer();
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    void Serve(const std::string& path, Reply reply);
    // Requests for path wait unanswered until ReleaseHeld.
    void Hold(const std::string& path) { heldPaths.insert(path); }
    void ReleaseHeld();
    // Proxy requests must carry these credentials; empty user: none needed.
    void RequireProxyCredentials(const std::string& user, const std::string& password);

    int Port() const { return port; }
    std::string Url(const std::string& path) const;
    const std::vector<SeenRequest>& Requests() const { return requests; }
    void ClearRequests() { requests.clear(); }

private:
    static void Handle(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*, gpointer self);
    bool ProxyAuthorised(SoupServerMessage* message) const;
    void Answer(SoupServerMessage* message, const std::string& path) const;

    SoupServer* server = nullptr;
    int port = 0;
    std::map<std::string, Reply> replies;
    std::vector<SeenRequest> requests;
    std::string expectedProxyAuth;
    std::set<std::string> heldPaths;
    std::vector<std::pair<SoupServerMessage*, std::string>> heldMessages;
};
