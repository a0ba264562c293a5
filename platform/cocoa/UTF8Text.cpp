/*
 * Reads UTF-8 strictly. sequenceLength decides whether a well-formed sequence starts the text and
 * how long it is; decodeNext and isValid both rely on it and then step past the bytes it accepted.
 */
#include "platform/cocoa/UTF8Text.h"

#include <cstdint>

namespace UTF8Text {

namespace {

bool isContinuation(uint8_t b)
{
    return (b & 0xC0) == 0x80;
}

} // namespace

// The second byte's range is what rules out overlong forms, surrogates and code points past
// U+10FFFF.
size_t sequenceLength(std::string_view s)
{
    if (s.empty())
        return 0;
    const uint8_t b0 = static_cast<uint8_t>(s[0]);
    if (b0 < 0x80)
        return 1;
    size_t length;
    uint8_t low = 0x80, high = 0xBF;
    // The lead bytes C0 and C1 are left out because they could only start overlong forms of code
    // points below 0x80.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        if (b0 == 0xE0)
            low = 0xA0;
        else if (b0 == 0xED)
            high = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        if (b0 == 0xF0)
            low = 0x90;
        else if (b0 == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text counts as malformed, and this keeps the reads
    // below inside the view.
    if (s.size() < length)
        return 0;
    const uint8_t b1 = static_cast<uint8_t>(s[1]);
    if (b1 < low || b1 > high)
        return 0;
    for (size_t i = 2; i < length; ++i) {
        if (!isContinuation(static_cast<uint8_t>(s[i])))
            return 0;
    }
    return length;
}

bool decodeNext(std::string_view& text, char32_t& codePoint)
{
    const size_t length = sequenceLength(text);
    if (length == 0)
        return false;
    // Indexed by sequence length. E2 82 AC has length 3, so E2 gives 2, then 0x82, then 0x20AC.
    static constexpr uint8_t leadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t value = static_cast<uint8_t>(text[0]) & leadMask[length];
    for (size_t i = 1; i < length; ++i)
        value = (value << 6) | (static_cast<uint8_t>(text[i]) & 0x3F);
    codePoint = value;
    text.remove_prefix(length);
    return true;
}

bool isValid(std::string_view text)
{
    // Empty text is valid.
    while (!text.empty()) {
        const size_t n = sequenceLength(text);
        if (n == 0)
            return false;
        text.remove_prefix(n);
    }
    return true;
}

} // namespace UTF8Text
