// Strict UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF), read one code point at
// a time.
#pragma once

#include <cstddef>
#include <string_view>

namespace UTF8Text {

// The length of the well-formed sequence at the start of `text`, or 0 when there is none.
size_t sequenceLength(std::string_view text);

// Reads the code point at the start of `text` and drops its bytes; NO (text unchanged) when the
// bytes there are not well-formed.
bool decodeNext(std::string_view& text, char32_t& codePoint);

bool isValid(std::string_view text);

} // namespace UTF8Text
