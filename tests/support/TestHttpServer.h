// An HTTP server in the test process (cpp-httplib), on 127.0.0.1 at a free port, served from its
// own thread. Tests register handlers per method and path and read back what the server
// received. Handlers run on the server's threads: they must not touch the run loop.
// The server compresses text, JSON, JavaScript and XML bodies itself (gzip or brotli) when the
// client accepts it; tests that count body bytes send other types.
#pragma once

#include <Vantorel/Cocoa/HTTPHeaderFields.h>

#include <httplib.h>

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TestHttpServer {
public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    struct ReceivedRequest {
        std::string method;
        std::string path;
        // Repeated fields joined with ", ".
        HTTPHeaderFields headerFields;
        std::string body;
    };

    // Starts serving; a server that cannot start fails the running test.
    TestHttpServer();
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:<port>" followed by path.
    std::string url(const std::string& path) const;

    // Exact method ("GET", "POST", ...) and path (without the query). Unknown paths answer 404.
    void on(const std::string& method, const std::string& path, Handler handler);
    // A handler that answers status with the body and the given header fields, in order
    // (repeated names stay repeated); the body is application/octet-stream unless a
    // Content-Type is given.
    void respond(const std::string& method, const std::string& path, int status, std::string body,
        std::vector<std::pair<std::string, std::string>> headerFields = {});

    std::vector<ReceivedRequest> received() const;
    size_t receivedCount() const;
    // TCP connections of this machine with an end on the server's port that are still open on
    // either side (a client's cached connection included), from /proc/net/tcp.
    size_t openConnectionCount() const;

private:
    void dispatch(const httplib::Request& request, httplib::Response& response);

    httplib::Server server_;
    std::thread thread_;
    int port_ = -1;
    mutable std::mutex mutex_;
    std::map<std::pair<std::string, std::string>, Handler> handlers_;
    std::vector<ReceivedRequest> received_;
};

// A port on 127.0.0.1 on which nothing listens (bound, then closed again).
int closedLocalPort();
