// The four conversions that involve script values. Each runs inside the realm of the view's
// global (ScriptGlobal::Entry); a conversion that needs the global (bridge objects) finds it from
// the context's current realm and fails outside every live one.
//
// Numbers: the engine may hand back an integral result as a double (Math.sqrt(36)), so a double
// that is integral, within the int32 range and not -0 leaves the engine as an integer.
// Strings: UTF-8 at every border; text leaving the engine is cut at its first NUL (it crosses as
// a C string); text entering it is decoded as strict UTF-8, and text that is not UTF-8 gives null
// and NO, never an empty string.
//
// Script value to host value (never nil):
// | script value | host value |
// |---|---|
// | null, undefined, symbol, BigInt | null |
// | boolean | boolean number |
// | int32, integral double (see above) | integer number |
// | other double | double number (NaN stays NaN) |
// | string | text cut at its first NUL; null when it cannot be encoded |
// | array | array of the converted elements, holes and unreadable elements as null |
// | other object | dictionary of its own enumerable properties, integer ids keyed by their decimal digits; an object with none is null; when every name fails, the object's string value |
// An object met again inside itself, one nested deeper than maximumDepth, one of another global,
// and an array or object with more elements or properties than the conversion has left of
// maximumElements become null.
//
// Host value to script value (YES unless said):
// | host value | script value |
// |---|---|
// | nil | undefined |
// | null | null |
// | string | string of the text cut at its first NUL; null and NO when not UTF-8 or out of memory |
// | the NaN constant | the engine's NaN |
// | boolean, integer | boolean, int32 |
// | float, double | double, NaN canonical |
// | other integer | int32 of intValue (the low 32 bits) |
// | array of at least one element | a new array, its elements defined (never set) in order |
// | dictionary | a new plain object, each entry defined as an own enumerable data property named by the key's text (a string key itself, any other key its description) |
// | anything else (an empty array, data) | string of its description |
// A collection met again inside itself, or nested deeper than maximumDepth, becomes null. An
// element or property that cannot be made is null or left out, and the answer is NO.
//
// Script value to variant:
// | script value | variant | answer |
// |---|---|---|
// | boolean | Bool | YES |
// | int32, integral double | Int32 | YES |
// | other double | Double | YES |
// | null | Null | YES |
// | object of this global | Object: a new bridge object, owned by the variant | YES |
// | object when no bridge object can be made | Void | NO |
// | string | String: a malloc copy cut at the first NUL | YES |
// | string that cannot be encoded | Null | NO |
// | undefined, symbol, BigInt | Void | NO |
//
// Variant to script value:
// | variant | script value | answer |
// |---|---|---|
// | Void | undefined | YES |
// | Null | null | YES |
// | Bool | true when the byte is not 0 | YES |
// | Int32 | int32 | YES |
// | Double | double, any NaN canonical (a NaN payload never becomes another value) | YES |
// | String | exactly its bytes, NULs kept | YES |
// | String not UTF-8, longer than the engine's limit, NULL with a length, no memory | null | NO |
// | bridge object of this global | its script object | YES |
// | bridge object wrapping nothing (detached) | null | YES |
// | bridge object of another global or engine generation | null | NO |
// | the plug-in's own object, a NULL object, any other type, a NULL variant | null | NO |
#pragma once

#include <Vantorel/Cocoa/HostValue.h>
#include <Vantorel/NPAPI.h>

#include <jsapi.h>

#include <cstdint>

class ScriptValueConverter {
public:
    // Elements and properties that one conversion out of the engine reads at most, all levels
    // together.
    static constexpr uint32_t maximumElements = 1u << 21;
    static constexpr size_t maximumDepth = HostValue::maximumNestingDepth;

    static HostValue convertJSValToNSObject(JS::HandleValue value, JSContext* cx);
    // A call's arguments as one array, read as one conversion: they share one element budget.
    static HostValue convertJSValsToNSArray(const JS::HandleValueArray& values, JSContext* cx);
    static bool convertNSObjectToJSVal(const HostValue& object, JS::MutableHandleValue result, JSContext* cx);
    // Always writes the variant when it is not NULL.
    static bool convertJSValToNPObject(JS::HandleValue value, NPVariant* result, JSContext* cx);
    static bool convertNPObjectToJSVal(const NPVariant* variant, JS::MutableHandleValue result, JSContext* cx);

    // The integer an integral double in the int32 range stands for (not -0); NO for any other.
    static bool integralValue(double number, int32_t& integer);
};
