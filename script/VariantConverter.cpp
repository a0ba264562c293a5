/*
 * Two switches carry values between variants and host values. On the way in, the variant's type
 * selects the one union member that may be read. On the way out, the variant is first made Void,
 * then the host value's type selects how it is filled, and numbers are sorted further by their
 * kind. Text goes through ConversionText, whose answer decides the method's own.
 */
#include "script/VariantConverter.h"

#include "script/ConversionText.h"

#include "platform/cocoa/UTF8Text.h"

HostValue VariantConverter::convertNPObjectToNSObject(const NPVariant* variant)
{
    if (!variant)
        return {};
    switch (variant->type) {
    case NPVariantType_Null:
    case NPVariantType_Object:
        return HostValue::null();
    // The kind is not kept on a round trip: a true Bool comes in as the integer 1 and goes back
    // out as Int32 1.
    case NPVariantType_Bool:
        return HostValue::numberWithInt(variant->value.boolValue ? 1 : 0);
    case NPVariantType_Int32:
        return HostValue::numberWithInt(variant->value.intValue);
    case NPVariantType_Double:
        return HostValue::numberWithDouble(variant->value.doubleValue);
    case NPVariantType_String:
        return HostValue::stringWithUTF8Bytes(variant->value.stringValue.UTF8Characters,
            variant->value.stringValue.UTF8Length);
    default:
        return {};
    }
}

namespace {

bool fillNumber(const HostValue& number, NPVariant* variant)
{
    switch (number.numberKind()) {
    case HostValue::NumberKind::Bool:
        variant->type = NPVariantType_Bool;
        variant->value.boolValue = number.boolValue() ? 1 : 0;
        break;
    case HostValue::NumberKind::Float:
    case HostValue::NumberKind::Double:
        variant->type = NPVariantType_Double;
        variant->value.doubleValue = number.doubleValue();
        break;
    // Ints and 64-bit integers both land here, so 2^32 + 5 leaves as Int32 5.
    default:
        variant->type = NPVariantType_Int32;
        variant->value.intValue = number.intValue();
        break;
    }
    return true;
}

} // namespace

bool VariantConverter::convertNSObjectToNPObject(const HostValue& object, NPVariant* variant)
{
    if (!variant)
        return false;
    // Filled before the switch so that a nil object answers false with a defined variant, not with
    // whatever the caller's memory held.
    ConversionText::fillVoidVariant(variant);
    switch (object.type()) {
    case HostValue::Type::Nil:
        return false;
    case HostValue::Type::Null:
        ConversionText::fillNullVariant(variant);
        return true;
    case HostValue::Type::Number:
        return fillNumber(object, variant);
    case HostValue::Type::String:
        if (!UTF8Text::isValid(object.UTF8String()) || !ConversionText::fillStringVariant(object.UTF8String(), variant)) {
            ConversionText::fillNullVariant(variant);
            return false;
        }
        return true;
    default:
        return ConversionText::fillStringVariant(object.description(), variant);
    }
}
