// Arbitrary POST buffers through the split and the header parser. Beyond not crashing or reading
// outside the buffer, the results must hold together: the body is a range of the buffer, no
// Content-Length is left, and every field name is already in canonical case.
#include "host/PluginPostBody.h"
#include "host/PluginTargetNames.h"
#include "host/UTF8.h"
#include "host/WebNSDataExtrasInternal.h"
#include "host/WebPluginDataExtras.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

bool hasLineEnd(const std::string& text)
{
    return text.find_first_of("\r\n") != std::string::npos;
}

// A name is canonical when capitalizing it again changes nothing.
void checkFields(const HTTPHeaderFields& fields)
{
    for (const auto& [name, value] : fields) {
        // Starts as true, so the check below also proves that the function clears the flag.
        bool changed = true;
        require(WebNSDataExtrasInternal::_web_capitalizeRFC822HeaderFieldName(name, &changed) == name);
        require(!changed);
        require(name.find(':') == std::string::npos && !hasLineEnd(name) && !hasLineEnd(value));
        require(UTF8::isValid(name) && UTF8::isValid(value));
    }
}

void checkBlankLine(std::span<const uint8_t> data)
{
    const size_t location = WebPluginDataExtras::_web_locationAfterFirstBlankLine(data);
    if (location == WebPluginDataExtras::NSNotFound)
        return;
    // The location is the index just after the line feed ending the blank line, hence the look at
    // the byte before it.
    require(location >= 2 && location <= data.size() && data[location - 1] == '\n');
}

void checkSplit(std::span<const uint8_t> data)
{
    const PluginPostBody::Split split = PluginPostBody::splitBuffer(data);
    // The offset is tested first so that the subtraction cannot wrap, and subtracting avoids an
    // overflow in offset plus length.
    require(split.bodyOffset <= data.size() && split.bodyLength <= data.size() - split.bodyOffset);
    require(!split.headerFields.contains("content-length"));
    checkFields(split.headerFields);

    // The same bytes through the other entry point must give the same body and fields as the
    // split.
    const PluginPostBody post = PluginPostBody::fromBuffer(static_cast<uint32_t>(data.size()), data.data(), false);
    require(post.body.size() == split.bodyLength);
    require(post.body.empty() || std::memcmp(post.body.data(), data.data() + split.bodyOffset, split.bodyLength) == 0);
    require(post.headerFields == split.headerFields);
}

// Capitalizing keeps the length, reports a change exactly when the text differs, and is settled
// after one pass. The second call reuses the flag, which may still be true, so it must be cleared
// there.
void checkCapitalize(std::span<const uint8_t> data)
{
    bool changed = false;
    const std::string name(data.begin(), data.end());
    const std::string once = WebNSDataExtrasInternal::_web_capitalizeRFC822HeaderFieldName(name, &changed);
    require(once.size() == name.size() && changed == (once != name));
    require(WebNSDataExtrasInternal::_web_capitalizeRFC822HeaderFieldName(once, &changed) == once && !changed);
}

// Both the lookup and the UTF-8 check see the text only up to its first zero byte. A target exists
// exactly when that text is valid, and lies between -2 and 5 but is never -1.
void checkTarget(std::span<const uint8_t> data)
{
    const std::string text(data.begin(), data.end());
    const std::optional<int> target = PluginTargetNames::targetFromCString(text.c_str());
    const bool valid = UTF8::isValid(std::string_view(text.c_str()));
    require(target.has_value() == valid);
    require(!target || (*target >= -2 && *target <= 5 && *target != -1));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    const std::span<const uint8_t> data(bytes, size);
    checkBlankLine(data);
    checkSplit(data);
    // Parses the whole buffer as header lines, without the split in front, so the parser also
    // meets bytes that would otherwise count as body.
    checkFields(WebPluginDataExtras::_webkit_parseRFC822HeaderFields(data));
    checkCapitalize(data);
    checkTarget(data);
    return 0;
}
