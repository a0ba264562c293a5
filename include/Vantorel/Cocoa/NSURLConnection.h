// An asynchronous load of one request, delivering to its delegate on the run loop of the thread
// that started it (in the default mode): http and https through libcurl, file through libcurl
// with a MIME type from the file's extension, data decoded here.
//
// Every delegate call comes from the run loop, never from inside the factory. The connection
// retains its delegate (and with it what the delegate's functions capture) until the load has
// finished, failed or been cancelled, and stays alive across each delegate call; the delegate
// may cancel the connection inside any call, and then receives nothing more.
#pragma once

#include <Vantorel/Cocoa/NSData.h>
#include <Vantorel/Cocoa/NSError.h>
#include <Vantorel/Cocoa/NSMutableData.h>
#include <Vantorel/Cocoa/NSMutableURLRequest.h>
#include <Vantorel/Cocoa/NSObject.h>
#include <Vantorel/Cocoa/NSURLResponse.h>

#include <deque>
#include <functional>
#include <memory>

class NSURLConnection;

// An empty member is a delegate that does not respond to that message.
struct NSURLConnectionDelegate {
    // A redirect: answer the request to follow (the proposed one, or another), or null to take
    // the redirect response as the final response. Without this member redirects are followed.
    std::function<std::shared_ptr<NSURLRequest>(NSURLConnection&, const std::shared_ptr<NSURLRequest>& request,
        const std::shared_ptr<NSURLResponse>& redirectResponse)>
        connectionWillSendRequestRedirectResponse;
    std::function<void(NSURLConnection&, const std::shared_ptr<NSURLResponse>&)> connectionDidReceiveResponse;
    std::function<void(NSURLConnection&, const std::shared_ptr<NSData>&)> connectionDidReceiveData;
    std::function<void(NSURLConnection&)> connectionDidFinishLoading;
    std::function<void(NSURLConnection&, const std::shared_ptr<NSError>&)> connectionDidFailWithError;
};

class NSURLConnection : public NSObject {
public:
    // True for http and https URLs with a host, and for file and data URLs.
    static bool canHandleRequest(const std::shared_ptr<NSURLRequest>& request);
    // Starts loading at once (initWithRequest:delegate:). Null without a request or URL; a
    // request that cannot be handled fails through the delegate (NSURLErrorUnsupportedURL).
    static std::shared_ptr<NSURLConnection> connectionWithRequestDelegate(const std::shared_ptr<NSURLRequest>& request,
        NSURLConnectionDelegate delegate);

    ~NSURLConnection() override;

    // Stops the load; the delegate receives nothing more and is released. Harmless to repeat.
    void cancel();

    // Back-pressure, an addition of this platform: the bytes waiting for a consumer are those
    // queued for the delegate plus those the delegate reports it still holds. While they reach
    // the high-water mark, the transfer is paused (libcurl keeps what it was handing over and
    // reads no more); it resumes once they fall to half the mark. A mark of 0 turns this off.
    // data: and file: loads are never paused.
    static constexpr size_t defaultDataHighWaterMark = 1 << 20;
    void setDataHighWaterMark(size_t bytes);
    size_t dataHighWaterMark() const { return highWaterMark_; }
    void setHeldDataLength(size_t bytes);
    size_t waitingDataLength() const { return queuedDataLength_ + heldDataLength_; }
    bool isDataPaused() const { return dataPaused_; }

    const std::shared_ptr<NSURLRequest>& originalRequest() const { return originalRequest_; }
    // The request being loaded now: the original one, or the last redirect followed.
    const std::shared_ptr<NSURLRequest>& currentRequest() const { return currentRequest_; }

private:
    friend class URLLoader;

    enum class State { loading, done, cancelled };

    struct Event {
        enum class Kind { redirect, response, data, finish, fail } kind;
        std::shared_ptr<NSURLResponse> response;
        std::shared_ptr<NSMutableData> data;
        std::shared_ptr<NSError> error;
        std::shared_ptr<NSURLRequest> request;
    };

    NSURLConnection() = default;
    void start();
    void startDataURL();
    void failSoon(long code);
    void queue(Event event);
    // Appends to the data event at the end of the queue, or queues a new one.
    void queueData(const char* bytes, size_t length);
    // Runs the queued events through the delegate, in order, until the queue is empty or the
    // connection is cancelled.
    void deliver();
    void deliverOne(Event& event, const std::shared_ptr<NSURLConnectionDelegate>& delegate);
    void followRedirect(const Event& event, const std::shared_ptr<NSURLConnectionDelegate>& delegate);
    void end(State state);
    // The loader's question from inside its write callback: take these bytes, or pause?
    bool shouldPauseData();
    void resumeDataIfDrained();

    std::shared_ptr<NSURLRequest> originalRequest_;
    std::shared_ptr<NSURLRequest> currentRequest_;
    std::shared_ptr<NSURLConnectionDelegate> delegate_;
    std::deque<Event> events_;
    State state_ = State::loading;
    bool delivering_ = false;
    bool deliveryScheduled_ = false;
    int redirectCount_ = 0;
    size_t highWaterMark_ = defaultDataHighWaterMark;
    size_t queuedDataLength_ = 0;
    size_t heldDataLength_ = 0;
    bool dataPaused_ = false;
};
