// Checks on the UTF-8 text plug-ins hand the host (URLs, target names).
#pragma once

#include "platform/cocoa/UTF8Text.h"

#include <string_view>

namespace UTF8 {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
inline bool isValid(std::string_view text)
{
    return UTF8Text::isValid(text);
}

} // namespace UTF8
