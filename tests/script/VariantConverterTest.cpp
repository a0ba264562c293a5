/*
 * Checks VariantConverter in both directions between HostValue and NPVariant, one table of rows
 * for each. Going out, a row expects the converter's answer and the text variantText makes of the
 * variant; coming back, it expects the host value's Objective-C type code and description. The two
 * directions are not mirror images: a string is cut at its first NUL on the way out but keeps it
 * on the way back, and a boolean returns as an integer.
 */
#include "BrowserTable.h"
#include "script/VariantConverter.h"

#include "host/BrowserFunctions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

// The type is part of the text, so "int 1" and "bool 1" cannot pass for each other. Strings are
// read by their length, not up to a NUL, so a wrong length shows.
std::string variantText(const NPVariant& variant)
{
    switch (variant.type) {
    case NPVariantType_Void:
        return "void";
    case NPVariantType_Null:
        return "null";
    case NPVariantType_Bool:
        return variant.value.boolValue ? "bool 1" : "bool 0";
    case NPVariantType_Int32:
        return "int " + std::to_string(variant.value.intValue);
    case NPVariantType_Double:
        return std::isnan(variant.value.doubleValue) ? "double nan" : "double " + std::to_string(variant.value.doubleValue);
    case NPVariantType_String:
        return "string " + std::string(variant.value.stringValue.UTF8Characters, variant.value.stringValue.UTF8Length);
    default:
        return "other";
    }
}

// Edge rows: 2^32 + 9 keeps its low 32 bits and gives 9, nil fails as void, invalid UTF-8 fails as
// null, and arrays and data travel as their description.
TEST(VariantConverter, HostValuesToVariants)
{
    const struct {
        HostValue host;
        bool answer;
        const char* variant;
    } rows[] = {
        {HostValue(), false, "void"},
        {HostValue::null(), true, "null"},
        {HostValue::numberWithBool(true), true, "bool 1"},
        {HostValue::numberWithInt(-4), true, "int -4"},
        {HostValue::numberWithLongLong((int64_t(1) << 32) + 9), true, "int 9"},
        {HostValue::numberWithFloat(0.5f), true, "double 0.500000"},
        {HostValue::numberWithDouble(2.25), true, "double 2.250000"},
        {HostValue::notANumber(), true, "double nan"},
        {HostValue::string("\xC3\xA9t\xC3\xA9"), true, "string \xC3\xA9t\xC3\xA9"},
        {HostValue::string(std::string("a\0b", 3)), true, "string a"},
        {HostValue::string("\xFF"), false, "null"},
        {HostValue::array({HostValue::numberWithInt(1)}), true, "string (\n    1\n)"},
        {HostValue::data(NSData::dataWithString("\x01")), true, "string <01>"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.variant);
        NPVariant variant;
        // Filling the variant with junk exposes any field the converter leaves unwritten, such as
        // the object pointer checked below for void and null.
        std::memset(&variant, 0xA5, sizeof variant);
        EXPECT_EQ(VariantConverter::convertNSObjectToNPObject(row.host, &variant), row.answer);
        EXPECT_EQ(variantText(variant), row.variant);
        if (variant.type == NPVariantType_String) {
            EXPECT_EQ(variant.value.stringValue.UTF8Characters[variant.value.stringValue.UTF8Length], '\0');
        } else if (variant.type == NPVariantType_Void || variant.type == NPVariantType_Null) {
            EXPECT_EQ(variant.value.objectValue, nullptr);
        }
        // Frees what the conversion allocated, so it has to follow the last read of the string.
        browserTable().releasevariantvalue(&variant);
    }
    EXPECT_FALSE(VariantConverter::convertNSObjectToNPObject(HostValue::null(), nullptr));
}

TEST(VariantConverter, VariantsToHostValues)
{
    // Length 3 covers a, NUL and b and is valid; length 4 adds the 0xFF byte, so the whole string
    // is refused and comes back nil.
    const char bytes[] = "a\0b\xFF";
    NPObject object{};
    const struct {
        const char* what;
        NPVariant variant;
        const char* objCType;
        const char* description;
    } rows[] = {
        {"void", {NPVariantType_Void, {}}, "", "(null)"},
        {"null", {NPVariantType_Null, {}}, "", "<null>"},
        // The designed asymmetry: a Bool variant becomes the integer 1 or 0.
        {"bool", {NPVariantType_Bool, {.boolValue = 1}}, "i", "1"},
        {"bool byte 7", {NPVariantType_Bool, {.boolValue = 7}}, "i", "1"},
        {"int", {NPVariantType_Int32, {.intValue = 12}}, "i", "12"},
        {"double", {NPVariantType_Double, {.doubleValue = 0.5}}, "d", "0.5"},
        {"string with NUL", {NPVariantType_String, {.stringValue = {bytes, 3}}}, "", nullptr},
        {"not UTF-8", {NPVariantType_String, {.stringValue = {bytes, 4}}}, "", "(null)"},
        {"NULL with a length", {NPVariantType_String, {.stringValue = {nullptr, 2}}}, "", "(null)"},
        {"object", {NPVariantType_Object, {.objectValue = &object}}, "", "<null>"},
        {"unknown", {42, {}}, "", "(null)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const HostValue host = VariantConverter::convertNPObjectToNSObject(&row.variant);
        EXPECT_STREQ(host.objCType(), row.objCType);
        // A null description marks the row whose text contains a NUL, which a plain C string
        // cannot express; its bytes are compared instead.
        if (!row.description)
            EXPECT_EQ(host.UTF8String(), std::string("a\0b", 3));
        else
            EXPECT_EQ(host.description(), row.description);
    }
    EXPECT_TRUE(VariantConverter::convertNPObjectToNSObject(nullptr).isNil());
}

} // namespace
