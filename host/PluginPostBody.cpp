#include "host/PluginPostBody.h"

#include "host/WebPluginDataExtras.h"

#include <Vantorel/Cocoa/HostValue.h>
#include <Vantorel/Cocoa/NSData.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view ContentLength = "Content-Length";

// The path as open() takes it. A NUL inside the bytes would make open() name another file than
// the plug-in gave, so such a path names none; one NUL at the very end, a counted terminator, is
// dropped.
bool pathFromBytes(std::span<const uint8_t> bytes, std::string& path)
{
    if (!bytes.empty() && bytes.back() == 0)
        bytes = bytes.first(bytes.size() - 1);
    if (bytes.empty() || std::find(bytes.begin(), bytes.end(), 0) != bytes.end())
        return false;
    path.assign(bytes.begin(), bytes.end());
    return true;
}

} // namespace

PluginPostBody::Split PluginPostBody::splitBuffer(std::span<const uint8_t> data)
{
    using namespace WebPluginDataExtras;
    Split split;
    if (_web_startsWithBlankLine(data)) {
        split.bodyOffset = 1;
        split.bodyLength = data.size() - 1;
        return split;
    }
    const size_t location = _web_locationAfterFirstBlankLine(data);
    if (location == NSNotFound) {
        split.bodyLength = data.size();
        return split;
    }
    split.headerFields = _webkit_parseRFC822HeaderFields(data.first(location));
    split.bodyOffset = location;
    split.bodyLength = data.size() - location;
    if (const auto field = split.headerFields.find(ContentLength); field != split.headerFields.end()) {
        // Compared as unsigned: a negative length is a huge one and leaves the body as it is.
        // Read as Cocoa's intValue reads a string: white space, sign, digits, saturated.
        const uint32_t limit = static_cast<uint32_t>(HostValue::string(field->second).intValue());
        split.bodyLength = std::min<size_t>(split.bodyLength, limit);
        split.headerFields.erase(field);
    }
    return split;
}

std::vector<uint8_t> PluginPostBody::readFile(std::span<const uint8_t> pathBytes)
{
    std::string path;
    if (!pathFromBytes(pathBytes, path))
        return {};
    const std::shared_ptr<NSData> content = NSData::dataWithContentsOfFile(path);
    if (!content)
        return {};
    return std::vector<uint8_t>(content->bytes(), content->bytes() + content->length());
}

PluginPostBody PluginPostBody::fromBuffer(uint32_t len, const void* buf, bool file)
{
    const std::span<const uint8_t> bytes = buf ? std::span(static_cast<const uint8_t*>(buf), len)
                                               : std::span<const uint8_t>();
    PluginPostBody post;
    if (file) {
        post.body = readFile(bytes);
        return post;
    }
    Split split = splitBuffer(bytes);
    post.headerFields = std::move(split.headerFields);
    const auto body = bytes.subspan(split.bodyOffset, split.bodyLength);
    post.body.assign(body.begin(), body.end());
    return post;
}
