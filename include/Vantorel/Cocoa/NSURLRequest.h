// What to load and how: URL, cache policy, time-out, method, header fields and body.
#pragma once

#include <Vantorel/Cocoa/HTTPHeaderFields.h>
#include <Vantorel/Cocoa/NSData.h>
#include <Vantorel/Cocoa/NSDate.h>
#include <Vantorel/Cocoa/NSObject.h>
#include <Vantorel/Cocoa/NSURL.h>

#include <memory>
#include <optional>
#include <string>

class NSMutableURLRequest;

enum NSURLRequestCachePolicy : unsigned {
    NSURLRequestUseProtocolCachePolicy = 0,
    NSURLRequestReloadIgnoringLocalCacheData = 1,
    NSURLRequestReturnCacheDataElseLoad = 2,
    NSURLRequestReturnCacheDataDontLoad = 3,
};

class NSURLRequest : public NSObject {
public:
    // A request may have no URL (it then cannot be loaded). Method GET, time-out 60 seconds.
    static std::shared_ptr<NSURLRequest> requestWithURL(const std::shared_ptr<NSURL>& url);
    static std::shared_ptr<NSURLRequest> requestWithURLCachePolicyTimeoutInterval(const std::shared_ptr<NSURL>& url,
        NSURLRequestCachePolicy policy, NSTimeInterval timeout);

    std::shared_ptr<NSURLRequest> copy() const;
    std::shared_ptr<NSMutableURLRequest> mutableCopy() const;

    const std::shared_ptr<NSURL>& URL() const { return url_; }
    NSURLRequestCachePolicy cachePolicy() const { return cachePolicy_; }
    NSTimeInterval timeoutInterval() const { return timeoutInterval_; }
    const std::shared_ptr<NSURL>& mainDocumentURL() const { return mainDocumentURL_; }
    const std::string& HTTPMethod() const { return method_; }
    // Null when the request has no body.
    const std::shared_ptr<NSData>& HTTPBody() const { return body_; }
    const HTTPHeaderFields& allHTTPHeaderFields() const { return headerFields_; }
    // Case-insensitive; nullopt when the field is not set.
    std::optional<std::string> valueForHTTPHeaderField(std::string_view field) const;

protected:
    NSURLRequest() = default;
    void copyFrom(const NSURLRequest& other);

    std::shared_ptr<NSURL> url_;
    NSURLRequestCachePolicy cachePolicy_ = NSURLRequestUseProtocolCachePolicy;
    NSTimeInterval timeoutInterval_ = 60.0;
    std::shared_ptr<NSURL> mainDocumentURL_;
    std::string method_ = "GET";
    std::shared_ptr<NSData> body_;
    HTTPHeaderFields headerFields_;
};
