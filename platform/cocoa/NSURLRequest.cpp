/*
 * Builds URL requests and duplicates them, as plain or mutable objects, through one shared
 * field-by-field copy. Copies share their URL objects but have their own body bytes, so an earlier
 * copy is unaffected by later edits to the body.
 */
#include <Vantorel/Cocoa/NSURLRequest.h>

#include <Vantorel/Cocoa/NSMutableURLRequest.h>

std::shared_ptr<NSURLRequest> NSURLRequest::requestWithURL(const std::shared_ptr<NSURL>& url)
{
    return requestWithURLCachePolicyTimeoutInterval(url, NSURLRequestUseProtocolCachePolicy, 60.0);
}

std::shared_ptr<NSURLRequest> NSURLRequest::requestWithURLCachePolicyTimeoutInterval(const std::shared_ptr<NSURL>& url,
    NSURLRequestCachePolicy policy, NSTimeInterval timeout)
{
    std::shared_ptr<NSURLRequest> request(new NSURLRequest);
    request->url_ = url;
    request->cachePolicy_ = policy;
    request->timeoutInterval_ = timeout;
    return request;
}

// Both copy() and mutableCopy() rest on this, so a field added to the class must be added here or
// copies will silently lack it.
void NSURLRequest::copyFrom(const NSURLRequest& other)
{
    url_ = other.url_;
    cachePolicy_ = other.cachePolicy_;
    timeoutInterval_ = other.timeoutInterval_;
    mainDocumentURL_ = other.mainDocumentURL_;
    method_ = other.method_;
    // Copied: the body may be mutable data that its owner goes on changing.
    body_ = other.body_ ? NSData::dataWithBytesLength(other.body_->bytes(), other.body_->length()) : nullptr;
    headerFields_ = other.headerFields_;
}

std::shared_ptr<NSURLRequest> NSURLRequest::copy() const
{
    std::shared_ptr<NSURLRequest> request(new NSURLRequest);
    request->copyFrom(*this);
    return request;
}

std::shared_ptr<NSMutableURLRequest> NSURLRequest::mutableCopy() const
{
    std::shared_ptr<NSMutableURLRequest> request(new NSMutableURLRequest);
    request->copyFrom(*this);
    return request;
}

std::optional<std::string> NSURLRequest::valueForHTTPHeaderField(std::string_view field) const
{
    // The leading colons pick the free function; without them the name would resolve to this
    // member, which takes different arguments.
    return ::valueForHTTPHeaderField(headerFields_, field);
}
