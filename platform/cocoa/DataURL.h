// Decoding of data: URLs (RFC 2397): "data:[<type>][;charset=<name>][;base64],<data>".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct DataURL {
    // Lower case; "text/plain" when the URL names none.
    std::string MIMEType;
    // The charset parameter; "US-ASCII" when the URL names no type at all.
    std::optional<std::string> textEncodingName;
    std::vector<uint8_t> bytes;

    // Reads everything after "data:". nullopt when there is no comma, an escape is broken, or
    // the base64 text is not base64.
    static std::optional<DataURL> decode(std::string_view resourceSpecifier);
};
