/*
 * Decodes percent escapes in one pass for both public functions, which differ only in whether a
 * malformed '%' ends the decoding or is copied through.
 */
#include "PercentEncoding.h"

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::optional<std::string> decode(std::string_view text, bool strict)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const bool escape = text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0
            && hexValue(text[i + 2]) >= 0;
        if (escape) {
            // "%2F" gives 2 * 16 + 15 = 47, a '/'. Output is not scanned again, so "%2541" becomes
            // "%41".
            out.push_back(static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
            i += 2;
        } else if (text[i] == '%' && strict) {
            return std::nullopt;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

} // namespace

namespace PercentEncoding {

std::optional<std::string> decodedStrictly(std::string_view text)
{
    return decode(text, true);
}

std::string decoded(std::string_view text)
{
    // Without strict, decode never returns nullopt, so the dereference holds.
    return *decode(text, false);
}

} // namespace PercentEncoding
