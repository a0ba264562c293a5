/*
 * Builds a response from its parts, folding every negative length into NSURLResponseUnknownLength:
 * -1 and -500 are stored alike, while 0 stays a known, empty length.
 */
#include <Vantorel/Cocoa/NSURLResponse.h>

std::shared_ptr<NSURLResponse> NSURLResponse::responseWithURLMIMETypeExpectedContentLengthTextEncodingName(
    const std::shared_ptr<NSURL>& url, std::optional<std::string> MIMEType, int64_t expectedContentLength,
    std::optional<std::string> textEncodingName)
{
    std::shared_ptr<NSURLResponse> response(new NSURLResponse);
    response->url_ = url;
    response->MIMEType_ = std::move(MIMEType);
    response->expectedContentLength_ = expectedContentLength < 0 ? NSURLResponseUnknownLength : expectedContentLength;
    response->textEncodingName_ = std::move(textEncodingName);
    return response;
}
