/*
 * Loads one URL request and reports the outcome to a delegate from the run loop, not from inside
 * the call that starts the load. A data URL is decoded on the spot, while web and file URLs go to
 * the calling thread's URLLoader. Outcomes become queued events, and a scheduled pass of deliver()
 * drains them for as long as the state is loading. Finishing, failing and cancelling all go
 * through end(), which empties the queue and lets go of the delegate. Counts of undelivered bytes
 * decide when the loader is paused and resumed.
 */
#include <Vantorel/Cocoa/NSURLConnection.h>

#include "DataURL.h"
#include "URLLoader.h"

#include <Vantorel/Cocoa/NSMutableData.h>
#include <Vantorel/Cocoa/NSRunLoop.h>

#include <strings.h>
#include <sys/stat.h>

namespace {

constexpr int maximumRedirects = 16;
constexpr const char deliverSelector[] = "_deliver";

bool hasScheme(const NSURL& url, const char* scheme)
{
    return strcasecmp(url.scheme().c_str(), scheme) == 0;
}

bool isWebURL(const NSURL& url)
{
    return (hasScheme(url, "http") || hasScheme(url, "https")) && !url.host().empty();
}

// libcurl reads a folder as an empty file.
bool isFolder(const std::string& path)
{
    struct stat status;
    // stat() follows symbolic links, so a link to a folder counts as a folder. A path that cannot
    // be examined gives false and goes on to the loader.
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// libcurl reads a file in one go inside the run loop's pass: a FIFO would block that pass in
// open() and a device such as /dev/zero would never end it.
bool isSpecialFile(const std::string& path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0 && !S_ISDIR(status.st_mode) && !S_ISREG(status.st_mode);
}

std::shared_ptr<NSError> urlError(long code)
{
    return NSError::errorWithDomainCode(NSURLErrorDomain, code);
}

} // namespace

bool NSURLConnection::canHandleRequest(const std::shared_ptr<NSURLRequest>& request)
{
    if (!request || !request->URL())
        return false;
    const NSURL& url = *request->URL();
    return isWebURL(url) || hasScheme(url, "file") || hasScheme(url, "data");
}

std::shared_ptr<NSURLConnection> NSURLConnection::connectionWithRequestDelegate(
    const std::shared_ptr<NSURLRequest>& request, NSURLConnectionDelegate delegate)
{
    // Only a missing request or URL gives null. An unsupported scheme still yields a connection,
    // which fails through its delegate later.
    if (!request || !request->URL())
        return nullptr;
    std::shared_ptr<NSURLConnection> connection(new NSURLConnection);
    // A private copy, so that changes the caller makes to a mutable request afterwards do not
    // reach this load.
    connection->originalRequest_ = request->copy();
    connection->currentRequest_ = connection->originalRequest_;
    connection->delegate_ = std::make_shared<NSURLConnectionDelegate>(std::move(delegate));
    connection->start();
    return connection;
}

NSURLConnection::~NSURLConnection() = default;

// Refusals are queued rather than reported here, so the caller has its connection before the
// delegate hears of the error. The file checks must come before the last branch, which hands the
// URL to the loader.
void NSURLConnection::start()
{
    const NSURL& url = *currentRequest_->URL();
    if (hasScheme(url, "data"))
        startDataURL();
    else if (!canHandleRequest(currentRequest_))
        failSoon(NSURLErrorUnsupportedURL);
    else if (url.isFileURL() && isFolder(url.fileSystemPath()))
        failSoon(NSURLErrorFileIsDirectory);
    else if (url.isFileURL() && isSpecialFile(url.fileSystemPath()))
        failSoon(NSURLErrorNoPermissionsToReadFile);
    else if (!URLLoader::forCurrentThread().start(retained<NSURLConnection>()))
        failSoon(NSURLErrorBadURL);
}

void NSURLConnection::startDataURL()
{
    const auto& url = currentRequest_->URL();
    const auto decoded = DataURL::decode(url->resourceSpecifier());
    if (!decoded) {
        failSoon(NSURLErrorBadURL);
        return;
    }
    auto response = NSURLResponse::responseWithURLMIMETypeExpectedContentLengthTextEncodingName(
        url, decoded->MIMEType, static_cast<int64_t>(decoded->bytes.size()), decoded->textEncodingName);
    queue({Event::Kind::response, response, nullptr, nullptr, nullptr});
    // An empty body gives a response followed directly by finish, with no data event between them.
    if (!decoded->bytes.empty())
        queueData(reinterpret_cast<const char*>(decoded->bytes.data()), decoded->bytes.size());
    queue({Event::Kind::finish, nullptr, nullptr, nullptr, nullptr});
}

void NSURLConnection::failSoon(long code)
{
    queue({Event::Kind::fail, nullptr, nullptr, urlError(code), nullptr});
}

void NSURLConnection::queue(Event event)
{
    // Once the connection is done or cancelled, late events are dropped here.
    if (state_ != State::loading)
        return;
    events_.push_back(std::move(event));
    if (deliveryScheduled_)
        return;
    // One pass serves all waiting events: the response, data and finish of a data URL share a
    // single scheduled call. The closure's reference keeps the connection alive until that call.
    deliveryScheduled_ = true;
    auto self = retained<NSURLConnection>();
    NSRunLoop::currentRunLoop().performSelector(self, deliverSelector, [self] { self->deliver(); });
}

void NSURLConnection::queueData(const char* bytes, size_t length)
{
    if (state_ != State::loading || !length)
        return;
    queuedDataLength_ += length;
    // Neighbouring chunks merge, so 4096 and then 1000 bytes arrive as one event of 5096. Only the
    // last event is looked at, which keeps the order. No scheduling is needed, since a non-empty
    // queue already has a pass scheduled or running.
    if (!events_.empty() && events_.back().kind == Event::Kind::data) {
        events_.back().data->appendBytesLength(bytes, length);
        return;
    }
    queue({Event::Kind::data, nullptr, NSMutableData::dataWithBytesLength(bytes, length), nullptr, nullptr});
}

void NSURLConnection::deliver()
{
    // Cleared before the loop, so that events queued by delegate calls can schedule a pass of
    // their own.
    deliveryScheduled_ = false;
    // A delegate that runs the loop again from inside a call gets the rest from this frame.
    if (delivering_)
        return;
    // The delegate may drop the last outside reference to the connection during a call.
    const auto self = retained<NSURLConnection>();
    delivering_ = true;
    while (state_ == State::loading && !events_.empty()) {
        // The event leaves the queue before the delegate runs, because that call may cancel the
        // connection and clear the queue.
        Event event = std::move(events_.front());
        events_.pop_front();
        const auto delegate = delegate_;
        deliverOne(event, delegate);
    }
    delivering_ = false;
}

void NSURLConnection::deliverOne(Event& event, const std::shared_ptr<NSURLConnectionDelegate>& delegate)
{
    switch (event.kind) {
    case Event::Kind::redirect:
        followRedirect(event, delegate);
        return;
    case Event::Kind::response:
        if (delegate->connectionDidReceiveResponse)
            delegate->connectionDidReceiveResponse(*this, event.response);
        return;
    case Event::Kind::data:
        queuedDataLength_ -= event.data->length();
        if (delegate->connectionDidReceiveData)
            delegate->connectionDidReceiveData(*this, event.data);
        // Checked after the call, which may have changed the held length or cancelled the load; in
        // the latter case this does nothing.
        resumeDataIfDrained();
        return;
    case Event::Kind::finish:
        // The state changes before the delegate is told, so a cancel() made inside the callback
        // returns at once.
        end(State::done);
        if (delegate->connectionDidFinishLoading)
            delegate->connectionDidFinishLoading(*this);
        return;
    case Event::Kind::fail:
        end(State::done);
        if (delegate->connectionDidFailWithError)
            delegate->connectionDidFailWithError(*this, event.error);
        return;
    }
}

void NSURLConnection::followRedirect(const Event& event, const std::shared_ptr<NSURLConnectionDelegate>& delegate)
{
    // Without a redirect hook the proposed request is followed; with one, the delegate may
    // substitute another or return null to refuse.
    std::shared_ptr<NSURLRequest> next = event.request;
    if (delegate->connectionWillSendRequestRedirectResponse)
        next = delegate->connectionWillSendRequestRedirectResponse(*this, event.request, event.response);
    if (state_ != State::loading)
        return;
    // Pushed to the front in reverse: finish goes in first and the response before it, so the
    // running deliver() loop takes the response first.
    if (!next) {
        // The redirect response is the final one; its body was not kept.
        events_.push_front({Event::Kind::finish, nullptr, nullptr, nullptr, nullptr});
        events_.push_front({Event::Kind::response, event.response, nullptr, nullptr, nullptr});
        return;
    }
    // A redirect may only lead to the web, never to a file or any other scheme.
    if (!next->URL() || !isWebURL(*next->URL())) {
        events_.push_front({Event::Kind::fail, nullptr, nullptr, urlError(NSURLErrorUnsupportedURL), nullptr});
        return;
    }
    // The count rises before the test, so sixteen redirects are followed and the seventeenth
    // fails.
    if (++redirectCount_ > maximumRedirects) {
        events_.push_front({Event::Kind::fail, nullptr, nullptr, urlError(NSURLErrorHTTPTooManyRedirects), nullptr});
        return;
    }
    currentRequest_ = next->copy();
    if (!URLLoader::forCurrentThread().start(retained<NSURLConnection>()))
        events_.push_front({Event::Kind::fail, nullptr, nullptr, urlError(NSURLErrorBadURL), nullptr});
}

void NSURLConnection::end(State state)
{
    // Set first, so that anything queued while the loader is being stopped is ignored.
    state_ = state;
    events_.clear();
    queuedDataLength_ = 0;
    // The loader and the run loop are both looked up for the calling thread, so a load must end on
    // the thread that started it.
    URLLoader::forCurrentThread().stop(this);
    NSRunLoop::currentRunLoop().cancelPreviousPerformRequestsWithTargetSelectorObject(this, deliverSelector, nullptr);
    // The caller holds its own reference to the delegate for the call under way.
    delegate_.reset();
}

void NSURLConnection::setDataHighWaterMark(size_t bytes)
{
    highWaterMark_ = bytes;
    resumeDataIfDrained();
}

void NSURLConnection::setHeldDataLength(size_t bytes)
{
    heldDataLength_ = bytes;
    resumeDataIfDrained();
}

// A mark of zero turns pausing off. The answer is also stored, which is how resumeDataIfDrained()
// knows that there is something to resume.
bool NSURLConnection::shouldPauseData()
{
    dataPaused_ = highWaterMark_ > 0 && waitingDataLength() >= highWaterMark_;
    return dataPaused_;
}

void NSURLConnection::resumeDataIfDrained()
{
    if (!dataPaused_ || state_ != State::loading)
        return;
    // Resuming waits for half the mark: with a mark of 1000, data pauses at 1000 waiting bytes and
    // resumes at 500, so small deliveries do not keep toggling the transfer.
    if (highWaterMark_ > 0 && waitingDataLength() > highWaterMark_ / 2)
        return;
    // Cleared before the call, because bytes arriving during resume() may lead to a new pause that
    // must not be overwritten.
    dataPaused_ = false;
    // The loader may hand over what curl kept at once: those bytes are queued, not delivered.
    URLLoader::forCurrentThread().resume(this);
}

void NSURLConnection::cancel()
{
    if (state_ != State::loading)
        return;
    // Cancelling the scheduled pass can release the closure's reference, possibly the last one,
    // while end() still has members to touch.
    const auto self = retained<NSURLConnection>();
    end(State::cancelled);
}
