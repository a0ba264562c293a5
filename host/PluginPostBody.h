// What a plug-in's post request sends: the header fields and body taken from its POST buffer, or
// the content of the file the buffer names.
#pragma once

#include <Vantorel/Cocoa/HTTPHeaderFields.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

struct PluginPostBody {
    // The buffer's header fields without Content-Length; empty when none remain, and then the
    // request keeps its own fields.
    HTTPHeaderFields headerFields;
    // Empty means the request gets no body.
    std::vector<uint8_t> body;

    bool hasHeaderFields() const { return !headerFields.empty(); }

    // The plug-in's (len, buf, file). With `file` true the len bytes are a file's path and the body
    // is that file's whole content, untouched; a file that cannot be read gives no body. A null buf
    // is taken as no bytes whatever len says.
    static PluginPostBody fromBuffer(uint32_t len, const void* buf, bool file);

    // An in-memory buffer split into header fields and a body that is a range of the buffer.
    struct Split {
        HTTPHeaderFields headerFields;
        size_t bodyOffset = 0;
        size_t bodyLength = 0;
    };
    static Split splitBuffer(std::span<const uint8_t> data);

    // The whole content of the regular file at `path` (bytes as the file system takes them), or
    // nothing when it cannot be read.
    static std::vector<uint8_t> readFile(std::span<const uint8_t> path);
};
