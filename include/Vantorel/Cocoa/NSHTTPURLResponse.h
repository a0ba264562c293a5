// The response of an HTTP load: status code and header fields besides what every response has.
#pragma once

#include <Vantorel/Cocoa/HTTPHeaderFields.h>
#include <Vantorel/Cocoa/NSURLResponse.h>

class NSHTTPURLResponse : public NSURLResponse {
public:
    // MIME type and text encoding come from Content-Type (without parameters, lower case; the
    // URL's file extension when there is none), the expected length from Content-Length.
    // Repeated fields are given already joined with ", ".
    static std::shared_ptr<NSHTTPURLResponse> responseWithURLStatusCodeHTTPVersionHeaderFields(
        const std::shared_ptr<NSURL>& url, long statusCode, std::string HTTPVersion, HTTPHeaderFields headerFields);

    long statusCode() const { return statusCode_; }
    const std::string& HTTPVersion() const { return HTTPVersion_; }
    const HTTPHeaderFields& allHeaderFields() const { return headerFields_; }
    std::optional<std::string> valueForHTTPHeaderField(std::string_view field) const;

private:
    NSHTTPURLResponse() = default;

    long statusCode_ = 0;
    std::string HTTPVersion_;
    HTTPHeaderFields headerFields_;
};
