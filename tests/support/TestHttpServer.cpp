/*
 * Every request, whatever its method or path, goes through one dispatcher, which records it and
 * then looks up the handler registered for exactly that method and path. The constructor binds
 * first and listens on a thread of its own, so the port is known before the first client needs it;
 * the destructor stops the server and joins that thread. The handler table and the record of
 * requests are shared between the test's thread and the server's threads, and one mutex guards
 * both. Two helpers look at ports from outside the server: one reads the kernel's TCP table, the
 * other finds a port with no listener.
 */
#include "TestHttpServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <strings.h>

TestHttpServer::TestHttpServer()
{
    // Cached client connections would otherwise keep stop() waiting for seconds.
    server_.set_keep_alive_timeout(1);
    const auto dispatcher = [this](const httplib::Request& request, httplib::Response& response) { dispatch(request, response); };
    const char* anyPath = R"(.*)";
    server_.Get(anyPath, dispatcher);
    server_.Post(anyPath, dispatcher);
    server_.Put(anyPath, dispatcher);
    server_.Delete(anyPath, dispatcher);
    server_.Patch(anyPath, dispatcher);
    server_.Options(anyPath, dispatcher);
    // Binding is split from listening because the listening call blocks: the port must be known
    // here, while the serving loop runs on the thread.
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) {
        ADD_FAILURE() << "the test HTTP server could not bind to 127.0.0.1";
        return;
    }
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // This version of the server has no readiness call.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!server_.is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!server_.is_running())
        ADD_FAILURE() << "the test HTTP server never started listening on port " << port_;
}

TestHttpServer::~TestHttpServer()
{
    server_.stop();
    // After a failed bind the thread was never started, and joining it would throw.
    if (thread_.joinable())
        thread_.join();
}

std::string TestHttpServer::url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void TestHttpServer::on(const std::string& method, const std::string& path, Handler handler)
{
    // Handlers may be added or replaced while the server is running; a second registration for the
    // same method and path replaces the first.
    std::lock_guard lock(mutex_);
    handlers_[{method, path}] = std::move(handler);
}

void TestHttpServer::respond(const std::string& method, const std::string& path, int status, std::string body,
    std::vector<std::pair<std::string, std::string>> headerFields)
{
    // The lambda owns the body and fields, so the handler can answer any number of requests after
    // the caller's arguments are gone.
    on(method, path, [status, body = std::move(body), headerFields = std::move(headerFields)](const httplib::Request&, httplib::Response& response) {
        response.status = status;
        std::string type = "application/octet-stream";
        for (const auto& [name, value] : headerFields) {
            // Content-Type is held back, in any letter case, because set_content sets that header
            // itself; adding it here too would send it twice.
            if (strcasecmp(name.c_str(), "Content-Type") == 0)
                type = value;
            else
                response.headers.emplace(name, value);
        }
        response.set_content(body, type.c_str());
    });
}

void TestHttpServer::dispatch(const httplib::Request& request, httplib::Response& response)
{
    ReceivedRequest received{request.method, request.path, {}, request.body};
    for (const auto& [name, value] : request.headers) {
        // Two fields "Accept: a" and "Accept: b" are stored as the single value "a, b".
        auto [it, inserted] = received.headerFields.emplace(name, value);
        if (!inserted)
            it->second += ", " + value;
    }
    // Every answer closes its connection, so that stop() need not wait for idle clients.
    response.set_header("Connection", "close");
    // The handler is copied under the lock but called after it is released, so a handler may call
    // on() or received() without deadlocking on the mutex.
    Handler handler;
    {
        std::lock_guard lock(mutex_);
        // Recorded before any answer is made, so a client that has its response will find its
        // request here, a 404 included.
        received_.push_back(std::move(received));
        const auto it = handlers_.find({request.method, request.path});
        if (it != handlers_.end())
            handler = it->second;
    }
    if (!handler) {
        response.status = 404;
        response.set_content("not found", "text/plain");
        return;
    }
    handler(request, response);
}

std::vector<TestHttpServer::ReceivedRequest> TestHttpServer::received() const
{
    std::lock_guard lock(mutex_);
    return received_;
}

size_t TestHttpServer::receivedCount() const
{
    std::lock_guard lock(mutex_);
    return received_.size();
}

size_t TestHttpServer::openConnectionCount() const
{
    // Columns: slot, local address:port, remote address:port, state, all in hexadecimal.
    constexpr unsigned listening = 0x0A, timeWait = 0x06, closed = 0x07;
    std::ifstream table("/proc/net/tcp");
    std::string line;
    // The first line holds the column titles.
    std::getline(table, line);
    size_t count = 0;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state;
        fields >> slot >> local >> remote >> state;
        // The port is the hexadecimal number after the colon: "0100007F:1F90" gives 8080.
        const auto portOf = [](const std::string& address) {
            return std::stoi(address.substr(address.find(':') + 1), nullptr, 16);
        };
        const unsigned code = static_cast<unsigned>(std::stoul(state, nullptr, 16));
        // Each row is one socket, so a loopback connection that is open at both ends adds two to
        // the count.
        if ((portOf(local) == port_ || portOf(remote) == port_) && code != listening && code != timeWait
            && code != closed)
            ++count;
    }
    return count;
}

int closedLocalPort()
{
    // The port is left at zero, so the kernel picks a free one and getsockname reads it back. The
    // answer is -1 when any step fails.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = -1;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
        && getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    close(fd);
    return port;
}
