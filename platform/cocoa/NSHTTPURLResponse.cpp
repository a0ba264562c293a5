/*
 * Builds a response from a status and header fields, working out length, MIME type and charset
 * once, up front.
 */
#include <Vantorel/Cocoa/NSHTTPURLResponse.h>

#include "MIMETypeTable.h"

#include <charconv>

namespace {

int64_t contentLength(const HTTPHeaderFields& fields)
{
    const auto it = fields.find("Content-Length");
    if (it == fields.end())
        return NSURLResponseUnknownLength;
    const std::string& text = it->second;
    int64_t length = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), length);
    // The whole text must be a non-negative number: "12" is accepted, while "12 ", "-1", an empty
    // text or a value beyond 64 bits count as unknown.
    if (error != std::errc() || end != text.data() + text.size() || length < 0)
        return NSURLResponseUnknownLength;
    return length;
}

} // namespace

std::shared_ptr<NSHTTPURLResponse> NSHTTPURLResponse::responseWithURLStatusCodeHTTPVersionHeaderFields(
    const std::shared_ptr<NSURL>& url, long statusCode, std::string HTTPVersion, HTTPHeaderFields headerFields)
{
    std::shared_ptr<NSHTTPURLResponse> response(new NSHTTPURLResponse);
    response->url_ = url;
    response->statusCode_ = statusCode;
    response->HTTPVersion_ = std::move(HTTPVersion);
    response->expectedContentLength_ = contentLength(headerFields);
    std::string type, charset;
    if (const auto it = headerFields.find("Content-Type"); it != headerFields.end())
        MIMETypeTable::parseContentType(it->second, type, charset);
    // Without a usable Content-Type the type is derived from the URL's path, or from an empty path
    // if there is no URL.
    if (type.empty())
        type = MIMETypeTable::typeForPath(url ? url->path() : std::string());
    response->MIMEType_ = type;
    if (!charset.empty())
        response->textEncodingName_ = charset;
    // Moved last, because the lookups above still read the fields.
    response->headerFields_ = std::move(headerFields);
    return response;
}

std::optional<std::string> NSHTTPURLResponse::valueForHTTPHeaderField(std::string_view field) const
{
    // The leading :: picks the free function; the plain name would find this member instead.
    return ::valueForHTTPHeaderField(headerFields_, field);
}
