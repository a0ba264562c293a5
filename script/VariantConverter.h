// The two conversions between the plug-in's variants and host values; they need no engine.
//
// Variant to host value:
// | variant | host value |
// |---|---|
// | Void, NULL variant pointer, unknown type | nil |
// | Null | null |
// | Bool | the integer 1 or 0 (not a boolean: the designed asymmetry) |
// | Int32 | integer |
// | Double | double |
// | String | text of exactly its bytes (NULs kept); nil when not UTF-8, or for a NULL pointer with a length |
// | Object | null (the object is not looked into) |
//
// Host value to variant (answer YES unless said):
// | host value | variant |
// |---|---|
// | nil | Void, NO |
// | string | String: a malloc copy cut at the first NUL; Null and NO when not UTF-8 |
// | boolean number | Bool |
// | integer number ("i") | Int32 |
// | float or double | Double (the NaN constant too) |
// | any other number | Int32 of intValue (the low 32 bits) |
// | null | Null |
// | anything else (collections, data) | String of its description |
//
// A filled String variant owns its bytes; release it with NPN_ReleaseVariantValue.
#pragma once

#include <Vantorel/Cocoa/HostValue.h>
#include <Vantorel/NPAPI.h>

class VariantConverter {
public:
    static HostValue convertNPObjectToNSObject(const NPVariant* variant);
    // Always writes the variant when it is not NULL.
    static bool convertNSObjectToNPObject(const HostValue& object, NPVariant* variant);
};
