// What a load answered before its data: URL, MIME type, expected length, text encoding.
#pragma once

#include <Vantorel/Cocoa/NSObject.h>
#include <Vantorel/Cocoa/NSURL.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

inline constexpr int64_t NSURLResponseUnknownLength = -1;

class NSURLResponse : public NSObject {
public:
    static std::shared_ptr<NSURLResponse> responseWithURLMIMETypeExpectedContentLengthTextEncodingName(
        const std::shared_ptr<NSURL>& url, std::optional<std::string> MIMEType, int64_t expectedContentLength,
        std::optional<std::string> textEncodingName);

    const std::shared_ptr<NSURL>& URL() const { return url_; }
    const std::optional<std::string>& MIMEType() const { return MIMEType_; }
    // NSURLResponseUnknownLength (-1) when the length is not known.
    int64_t expectedContentLength() const { return expectedContentLength_; }
    const std::optional<std::string>& textEncodingName() const { return textEncodingName_; }

protected:
    NSURLResponse() = default;

    std::shared_ptr<NSURL> url_;
    std::optional<std::string> MIMEType_;
    int64_t expectedContentLength_ = NSURLResponseUnknownLength;
    std::optional<std::string> textEncodingName_;
};
