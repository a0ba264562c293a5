// libcurl's multi interface driven by the current thread's run loop: curl's sockets become
// descriptor sources and its time-outs one timer, all in the default mode, and every transfer
// reports to its NSURLConnection by queueing events. Nothing is delivered from inside curl:
// the connection delivers its queue on a later pass, where cancelling (which removes the easy
// handle) is allowed.
#pragma once

#include <Vantorel/Cocoa/NSRunLoop.h>

#include <curl/curl.h>

#include <map>
#include <memory>

class NSURLConnection;
class NSTimer;

class URLLoader {
public:
    static URLLoader& forCurrentThread();
    ~URLLoader();
    URLLoader(const URLLoader&) = delete;
    URLLoader& operator=(const URLLoader&) = delete;

    // Starts a transfer of the connection's current request; false when curl refuses it.
    bool start(const std::shared_ptr<NSURLConnection>& connection);
    // Drops the connection's transfer, if it has one.
    void stop(const NSURLConnection* connection);
    // Lets a transfer paused by back-pressure go on; nothing is delivered from inside this call.
    void resume(const NSURLConnection* connection);

private:
    struct Transfer;

    URLLoader();
    static int socketCallback(CURL* easy, curl_socket_t socket, int what, void* loader, void* socketData);
    static int timerCallback(CURLM* multi, long timeoutMs, void* loader);
    static size_t headerCallback(char* bytes, size_t size, size_t count, void* transfer);
    static size_t writeCallback(char* bytes, size_t size, size_t count, void* transfer);

    void watchSocket(curl_socket_t socket, int what);
    void setTimer(long timeoutMs);
    void socketAction(curl_socket_t socket, int flags);
    void finishTransfers();
    void finish(CURL* easy, CURLcode result);
    void remove(std::map<CURL*, std::unique_ptr<Transfer>>::iterator it);
    Transfer* transferOf(const NSURLConnection* connection);

    NSRunLoop& runLoop_;
    CURLM* multi_;
    std::map<CURL*, std::unique_ptr<Transfer>> transfers_;
    std::map<curl_socket_t, NSRunLoopSourceID> sockets_;
    std::shared_ptr<NSTimer> timer_;
};
