#include "players/SourceReader.h"

#include <Vantorel/Cocoa/NSHTTPURLResponse.h>
#include <Vantorel/Cocoa/NSMutableData.h>
#include <Vantorel/Cocoa/NSRunLoop.h>
#include <Vantorel/Cocoa/NSURLConnection.h>
#include <Vantorel/Cocoa/NSURLRequest.h>

#include <optional>

namespace {

// Shared by the delegate's functions and the waiting loop: the connection may outlive the read.
struct ReadState {
    std::optional<SourceReader::Outcome> outcome;
    std::shared_ptr<NSMutableData> bytes = NSMutableData::data();
    size_t maximumBytes = 0;
};

bool isHTTPFailure(const std::shared_ptr<NSURLResponse>& response)
{
    const auto http = std::dynamic_pointer_cast<NSHTTPURLResponse>(response);
    return http && (http->statusCode() < 200 || http->statusCode() > 299);
}

NSURLConnectionDelegate delegateFor(const std::shared_ptr<ReadState>& state)
{
    using Outcome = SourceReader::Outcome;
    NSURLConnectionDelegate delegate;
    delegate.connectionDidReceiveResponse = [state](NSURLConnection& connection, const auto& response) {
        const int64_t expected = response ? response->expectedContentLength() : -1;
        if (isHTTPFailure(response))
            state->outcome = Outcome::failed;
        else if (expected > 0 && static_cast<uint64_t>(expected) > state->maximumBytes)
            state->outcome = Outcome::tooLarge;
        if (state->outcome)
            connection.cancel();
    };
    delegate.connectionDidReceiveData = [state](NSURLConnection& connection, const std::shared_ptr<NSData>& data) {
        if (!data)
            return;
        if (data->length() > state->maximumBytes - state->bytes->length()) {
            state->outcome = Outcome::tooLarge;
            connection.cancel();
            return;
        }
        state->bytes->appendData(*data);
    };
    delegate.connectionDidFinishLoading = [state](NSURLConnection&) {
        state->outcome = state->bytes->length() ? Outcome::read : Outcome::empty;
    };
    delegate.connectionDidFailWithError = [state](NSURLConnection&, const auto&) { state->outcome = Outcome::failed; };
    return delegate;
}

} // namespace

SourceReader::Result SourceReader::read(const std::shared_ptr<NSURL>& url, Limits limits)
{
    if (!url)
        return {};
    auto state = std::make_shared<ReadState>();
    state->maximumBytes = limits.maximumBytes;
    const auto request = NSURLRequest::requestWithURLCachePolicyTimeoutInterval(url,
        NSURLRequestReloadIgnoringLocalCacheData, limits.maximumSeconds);
    const auto connection = NSURLConnection::connectionWithRequestDelegate(request, delegateFor(state));
    if (!connection)
        return {Outcome::failed, nullptr};
    const auto deadline = NSDate::dateWithTimeIntervalSinceNow(limits.maximumSeconds);
    NSRunLoop& loop = NSRunLoop::currentRunLoop();
    while (!state->outcome && NSDate::now() < deadline->timeIntervalSince1970()) {
        if (!loop.runModeBeforeDate(NSDefaultRunLoopMode, deadline))
            break;
    }
    connection->cancel();
    const Outcome outcome = state->outcome.value_or(NSDate::now() < deadline->timeIntervalSince1970()
        ? Outcome::failed : Outcome::timedOut);
    if (outcome != Outcome::read)
        return {outcome, nullptr};
    return {outcome, state->bytes};
}
