#include "script/ConversionText.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace ConversionText {

bool fillStringVariant(std::string_view text, NPVariant* variant)
{
    const std::string_view prefix = cStringPrefix(text);
    if (prefix.size() > UINT32_MAX)
        return false;
    // Released with NPN_ReleaseVariantValue, which frees with free().
    auto* copy = static_cast<NPUTF8*>(std::malloc(prefix.size() + 1));
    if (!copy)
        return false;
    std::memcpy(copy, prefix.data(), prefix.size());
    copy[prefix.size()] = '\0';
    variant->type = NPVariantType_String;
    variant->value.stringValue.UTF8Characters = copy;
    variant->value.stringValue.UTF8Length = static_cast<uint32_t>(prefix.size());
    return true;
}

void fillVoidVariant(NPVariant* variant)
{
    std::memset(&variant->value, 0, sizeof variant->value);
    variant->type = NPVariantType_Void;
}

void fillNullVariant(NPVariant* variant)
{
    std::memset(&variant->value, 0, sizeof variant->value);
    variant->type = NPVariantType_Null;
}

} // namespace ConversionText
