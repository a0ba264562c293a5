// A request whose parts can be changed before it is loaded.
#pragma once

#include <Vantorel/Cocoa/NSURLRequest.h>

class NSMutableURLRequest : public NSURLRequest {
public:
    static std::shared_ptr<NSMutableURLRequest> requestWithURL(const std::shared_ptr<NSURL>& url);
    static std::shared_ptr<NSMutableURLRequest> requestWithURLCachePolicyTimeoutInterval(
        const std::shared_ptr<NSURL>& url, NSURLRequestCachePolicy policy, NSTimeInterval timeout);

    void setURL(const std::shared_ptr<NSURL>& url) { url_ = url; }
    void setCachePolicy(NSURLRequestCachePolicy policy) { cachePolicy_ = policy; }
    void setTimeoutInterval(NSTimeInterval seconds) { timeoutInterval_ = seconds; }
    void setMainDocumentURL(const std::shared_ptr<NSURL>& url) { mainDocumentURL_ = url; }
    // An empty method leaves GET.
    void setHTTPMethod(std::string method) { method_ = method.empty() ? "GET" : std::move(method); }
    void setHTTPBody(const std::shared_ptr<NSData>& body) { body_ = body; }
    // Replaces every header field.
    void setAllHTTPHeaderFields(const HTTPHeaderFields& fields) { headerFields_ = fields; }
    // Sets one field, replacing a value of any case spelling; nullopt removes it.
    void setValueForHTTPHeaderField(std::optional<std::string> value, std::string_view field);
    // Appends to a field's value with ",", as repeated fields combine.
    void addValueForHTTPHeaderField(const std::string& value, std::string_view field);

private:
    friend class NSURLRequest;
    NSMutableURLRequest() = default;
};
