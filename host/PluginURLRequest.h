// The request a plug-in's get or post asks for, made ready for the view's delegate: the URL made
// absolute and loadable, the target window number, and the request with its method, header
// fields and body.
#pragma once

#include <Vantorel/Cocoa/NSMutableURLRequest.h>
#include <Vantorel/Cocoa/NSURL.h>
#include <Vantorel/NPAPI.h>

#include <cstdint>
#include <memory>

struct PluginURLRequest {
    // Null when the request is refused; `error` then says why.
    std::shared_ptr<NSMutableURLRequest> request;
    // -1 for none, else the index into PluginTargetNames::TargetNames.
    int target = -1;
    NPError error = NPERR_NO_ERROR;

    explicit operator bool() const { return request != nullptr; }

    static constexpr NSURLRequestCachePolicy CachePolicy = NSURLRequestReturnCacheDataElseLoad;
    static constexpr NSTimeInterval TimeoutInterval = 60.0;

    // `normalizedURL:`: the plug-in's NUL-terminated UTF-8 URL string as a URL our loading
    // serves, taken as it stands when it is one, else resolved against baseURL (which may be
    // null). Null for a null or ill-formed string and for anything that does not end up loadable.
    static std::shared_ptr<NSURL> normalizedURL(const char* url, const std::shared_ptr<NSURL>& baseURL);

    // What loadURL:target:notifyData:sendNotification:isPost:len:buf:file: does before it asks
    // the delegate. NPERR_INVALID_PARAM for a URL that does not normalise, an unknown or
    // ill-formed target, or no request; nothing of the post is read unless the rest is sound.
    static PluginURLRequest prepare(const char* url, const char* target, const std::shared_ptr<NSURL>& baseURL,
        bool isPost, uint32_t len, const void* buf, bool file);

private:
    static PluginURLRequest refused() { return {nullptr, -1, NPERR_INVALID_PARAM}; }
};
