// Text rules shared by the converters.
#pragma once

#include <Vantorel/NPAPI.h>

#include <string_view>

namespace ConversionText {

// The text up to its first NUL: what a C string of it holds.
inline std::string_view cStringPrefix(std::string_view text)
{
    return text.substr(0, text.find('\0'));
}

// Fills a String variant with a malloc copy of the text, cut at its first NUL; NO (variant
// untouched) when no memory is left.
bool fillStringVariant(std::string_view text, NPVariant* variant);

// Void with the first word of the value cleared.
void fillVoidVariant(NPVariant* variant);
void fillNullVariant(NPVariant* variant);

} // namespace ConversionText
