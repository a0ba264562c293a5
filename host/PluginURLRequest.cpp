/*
 * Builds the URL request for a plug-in's get or post, or a refusal. prepare settles the URL first,
 * then the target, then creates the request, and each step can refuse; the post data is read last.
 */
#include "host/PluginURLRequest.h"

#include "host/PluginPostBody.h"
#include "host/PluginTargetNames.h"
#include "host/UTF8.h"

#include <Vantorel/Cocoa/NSData.h>
#include <Vantorel/Cocoa/NSURLConnection.h>

#include <optional>
#include <string_view>

namespace {

bool isLoadable(const std::shared_ptr<NSURL>& url)
{
    return url && NSURLConnection::canHandleRequest(NSURLRequest::requestWithURL(url));
}

// The method is POST even when the buffer is empty or its file unreadable; the request then has no
// body. A file's content yields no header fields, so the request keeps its own.
void setPost(NSMutableURLRequest& request, uint32_t len, const void* buf, bool file)
{
    request.setHTTPMethod("POST");
    const PluginPostBody post = PluginPostBody::fromBuffer(len, buf, file);
    // Only a buffer that names fields replaces the request's own.
    if (post.hasHeaderFields())
        request.setAllHTTPHeaderFields(post.headerFields);
    if (!post.body.empty())
        request.setHTTPBody(NSData::dataWithBytesLength(post.body.data(), post.body.size()));
}

} // namespace

std::shared_ptr<NSURL> PluginURLRequest::normalizedURL(const char* url, const std::shared_ptr<NSURL>& baseURL)
{
    if (!url)
        return nullptr;
    const std::string_view text(url);
    if (!UTF8::isValid(text))
        return nullptr;
    // An absolute URL wins over the base. A relative one such as "movie.swf" is not loadable alone
    // and goes on to be resolved.
    if (auto direct = NSURL::URLWithString(text); isLoadable(direct))
        return direct;
    if (!baseURL)
        return nullptr;
    auto resolved = NSURL::URLWithStringRelativeToURL(text, baseURL);
    return isLoadable(resolved) ? resolved : nullptr;
}

PluginURLRequest PluginURLRequest::prepare(const char* url, const char* target, const std::shared_ptr<NSURL>& baseURL,
    bool isPost, uint32_t len, const void* buf, bool file)
{
    const auto absolute = normalizedURL(url, baseURL);
    if (!absolute)
        return refused();
    // No value means ill-formed UTF-8. A null target is no error: it gives NoTarget, -1, and
    // passes.
    const std::optional<int> number = PluginTargetNames::targetFromCString(target);
    if (!number || *number == PluginTargetNames::UnknownTarget)
        return refused();
    auto request = NSMutableURLRequest::requestWithURLCachePolicyTimeoutInterval(absolute, CachePolicy, TimeoutInterval);
    if (!request)
        return refused();
    request->setMainDocumentURL(absolute);
    if (isPost)
        setPost(*request, len, buf, file);
    return {std::move(request), *number, NPERR_NO_ERROR};
}
