/*
 * Fills in a URL request and edits its header map, where setting a field replaces its value and
 * adding to it extends the value.
 */
#include <Vantorel/Cocoa/NSMutableURLRequest.h>

std::shared_ptr<NSMutableURLRequest> NSMutableURLRequest::requestWithURL(const std::shared_ptr<NSURL>& url)
{
    return requestWithURLCachePolicyTimeoutInterval(url, NSURLRequestUseProtocolCachePolicy, 60.0);
}

std::shared_ptr<NSMutableURLRequest> NSMutableURLRequest::requestWithURLCachePolicyTimeoutInterval(
    const std::shared_ptr<NSURL>& url, NSURLRequestCachePolicy policy, NSTimeInterval timeout)
{
    std::shared_ptr<NSMutableURLRequest> request(new NSMutableURLRequest);
    request->url_ = url;
    request->cachePolicy_ = policy;
    request->timeoutInterval_ = timeout;
    return request;
}

void NSMutableURLRequest::setValueForHTTPHeaderField(std::optional<std::string> value, std::string_view field)
{
    // emplace leaves an existing entry alone, so the old one has to go first. Without a value the
    // erase is the whole effect.
    headerFields_.erase(std::string(field));
    if (value)
        headerFields_.emplace(std::string(field), std::move(*value));
}

void NSMutableURLRequest::addValueForHTTPHeaderField(const std::string& value, std::string_view field)
{
    // Values for a field already present are joined by a comma: adding "a" and then "b" gives
    // "a,b".
    const auto it = headerFields_.find(field);
    if (it == headerFields_.end())
        headerFields_.emplace(std::string(field), value);
    else
        it->second += "," + value;
}
