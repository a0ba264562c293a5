#include "DataURL.h"

#include "MIMETypeTable.h"
#include "PercentEncoding.h"

#include <algorithm>
#include <cctype>

namespace {

int base64Value(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+' || c == '-')
        return 62;
    if (c == '/' || c == '_')
        return 63;
    return -1;
}

// Accepts the standard and the URL-safe alphabet, white space anywhere, padding at the end only.
std::optional<std::vector<uint8_t>> base64Decoded(std::string_view text)
{
    std::vector<uint8_t> out;
    uint32_t bits = 0;
    int count = 0;
    size_t padding = 0;
    for (unsigned char c : text) {
        if (std::isspace(c))
            continue;
        if (c == '=') {
            ++padding;
            continue;
        }
        const int value = base64Value(c);
        if (value < 0 || padding)
            return std::nullopt;
        bits = (bits << 6) | static_cast<uint32_t>(value);
        if (++count == 4) {
            out.push_back(static_cast<uint8_t>(bits >> 16));
            out.push_back(static_cast<uint8_t>(bits >> 8));
            out.push_back(static_cast<uint8_t>(bits));
            bits = 0;
            count = 0;
        }
    }
    if (count == 1 || padding > 2)
        return std::nullopt;
    if (count == 2)
        out.push_back(static_cast<uint8_t>(bits >> 4));
    if (count == 3) {
        out.push_back(static_cast<uint8_t>(bits >> 10));
        out.push_back(static_cast<uint8_t>(bits >> 2));
    }
    return out;
}

bool endsWithBase64(std::string_view header)
{
    constexpr std::string_view marker = ";base64";
    if (header.size() < marker.size())
        return false;
    const std::string_view tail = header.substr(header.size() - marker.size());
    return std::equal(tail.begin(), tail.end(), marker.begin(),
        [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

} // namespace

std::optional<DataURL> DataURL::decode(std::string_view resourceSpecifier)
{
    const size_t comma = resourceSpecifier.find(',');
    if (comma == std::string_view::npos)
        return std::nullopt;
    const auto header = PercentEncoding::decodedStrictly(resourceSpecifier.substr(0, comma));
    const auto payload = PercentEncoding::decodedStrictly(resourceSpecifier.substr(comma + 1));
    if (!header || !payload)
        return std::nullopt;

    std::string_view type = *header;
    const bool isBase64 = endsWithBase64(type);
    if (isBase64)
        type.remove_suffix(7);

    DataURL url;
    std::string charset;
    MIMETypeTable::parseContentType(type, url.MIMEType, charset);
    if (url.MIMEType.empty()) {
        url.MIMEType = "text/plain";
        url.textEncodingName = charset.empty() ? std::string("US-ASCII") : charset;
    } else if (!charset.empty()) {
        url.textEncodingName = charset;
    }

    if (isBase64) {
        auto bytes = base64Decoded(*payload);
        if (!bytes)
            return std::nullopt;
        url.bytes = std::move(*bytes);
    } else {
        url.bytes.assign(payload->begin(), payload->end());
    }
    return url;
}
