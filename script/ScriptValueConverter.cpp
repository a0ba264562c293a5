/*
 * Carries values between the script engine, the host's value tree and NPAPI variants, in both
 * directions. Between engine and host the whole value is copied: EngineReader reads it out and
 * EngineWriter builds it, with a new instance per conversion so that path and budget start fresh.
 * Towards NPAPI nothing is walked: an object crosses as a bridge object that the current realm's
 * ScriptGlobal wraps and unwraps, so the context must already be in that global's realm. Reading
 * can run script through getters and toString; what those throw is cleared here and the value
 * reads as null.
 */
#include "script/ScriptValueConverter.h"

#include "script/ConversionText.h"
#include "script/ScriptGlobal.h"

#include "platform/cocoa/UTF8Text.h"

#include <js/Array.h>
#include <js/Conversions.h>
#include <js/Object.h>
#include <js/String.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace {

// Reads one script value into host values, bounded by an element budget, a depth and the
// objects on the current path (a repeated one ends the walk).
class EngineReader {
public:
    explicit EngineReader(JSContext* cx) : cx_(cx), path_(cx) { }

    // `depth` counts the collections around the value: in [[7]] the outer array is read at 0, the
    // inner one at 1 and the 7 at 2. Only objects are held to the limit.
    HostValue read(JS::HandleValue value, size_t depth)
    {
        if (value.isBoolean())
            return HostValue::numberWithBool(value.toBoolean());
        if (value.isInt32())
            return HostValue::numberWithInt(value.toInt32());
        if (value.isDouble()) {
            int32_t integer;
            // 1.0 reaches the host as the int 1, whereas 1.5, -0 and 2147483648 stay doubles.
            return ScriptValueConverter::integralValue(value.toDouble(), integer) ? HostValue::numberWithInt(integer)
                                                                                 : HostValue::numberWithDouble(value.toDouble());
        }
        if (value.isString())
            return text(value.toString());
        if (value.isObject()) {
            JS::RootedObject object(cx_, &value.toObject());
            return readObject(object, depth);
        }
        return HostValue::null();
    }

    // The list itself counts as the outermost level, hence depth 1 for its values, which all share
    // one budget. Too many values give an empty array rather than null, so missingFunctionCalled()
    // still passes an array on.
    HostValue readList(const JS::HandleValueArray& values)
    {
        if (!spend(values.length()))
            return HostValue::array();
        HostValue list = HostValue::arrayWithCapacity(values.length());
        for (size_t i = 0; i < values.length(); ++i)
            list.addObject(read(values[i], 1));
        return list;
    }

private:
    HostValue text(JSString* string)
    {
        // Encoding can allocate and so collect; the raw pointer has to be rooted first.
        JS::RootedString rooted(cx_, string);
        const JS::UniqueChars chars = JS_EncodeStringToUTF8(cx_, rooted);
        if (!chars) {
            JS_ClearPendingException(cx_);
            return HostValue::null();
        }
        return HostValue::string(chars.get());
    }

    // Compares identity with the open ancestors only. An array holding just itself reads as
    // [null], while [b, b] reads b twice, since b leaves the path after its first visit.
    bool isOnPath(JSObject* object) const
    {
        return std::find(path_.begin(), path_.end(), object) != path_.end();
    }

    HostValue readObject(JS::HandleObject object, size_t depth)
    {
        // The append comes last so that an object turned away by the other tests never enters the
        // path. Once it has succeeded, every way out must pass popBack().
        if (depth >= ScriptValueConverter::maximumDepth || isOnPath(object)
            || JS::GetCompartment(object) != js::GetContextCompartment(cx_) || !path_.append(object))
            return HostValue::null();
        bool isArray = false;
        HostValue result = HostValue::null();
        if (JS::IsArrayObject(cx_, object, &isArray))
            result = isArray ? readArray(object, depth) : readProperties(object, depth);
        JS_ClearPendingException(cx_);
        path_.popBack();
        return result;
    }

    // Takes the whole count or nothing, so after a refusal a smaller sibling can still fit. {a: 1,
    // b: [2, 3]} costs 4: two properties and two elements. The narrowing loses nothing, as count
    // is at most budget_ by then.
    bool spend(size_t count)
    {
        if (count > budget_)
            return false;
        budget_ -= static_cast<uint32_t>(count);
        return true;
    }

    HostValue readArray(JS::HandleObject array, size_t depth)
    {
        uint32_t length = 0;
        if (!JS::GetArrayLength(cx_, array, &length))
            JS_ClearPendingException(cx_);
        // Charged by length before any storage is reserved, so holes cost as much as elements: new
        // Array(1000) takes 1000.
        if (!spend(length))
            return HostValue::null();
        HostValue elements = HostValue::arrayWithCapacity(length);
        JS::RootedValue element(cx_);
        // The length stays as first read, although a getter may change the array meanwhile. An
        // element that throws still adds a null, which keeps the later ones at their own index.
        for (uint32_t i = 0; i < length; ++i) {
            if (JS_GetElement(cx_, array, i, &element)) {
                elements.addObject(read(element, depth + 1));
            } else {
                JS_ClearPendingException(cx_);
                elements.addObject(HostValue::null());
            }
        }
        return elements;
    }

    // Integer ids (index properties of an object that is no array) are keyed by their digits.
    std::optional<HostValue> keyFor(JS::HandleId id)
    {
        if (id.isInt())
            return HostValue::string(std::to_string(id.toInt()));
        if (!id.isString())
            return std::nullopt;
        HostValue name = text(id.toString());
        return name.isString() ? std::optional<HostValue>(name) : std::nullopt;
    }

    HostValue readProperties(JS::HandleObject object, size_t depth)
    {
        JS::Rooted<JS::IdVector> ids(cx_, JS::IdVector(cx_));
        // An object without enumerable properties of its own, such as {}, becomes null here and
        // never reaches the string fallback at the end.
        if (!JS_Enumerate(cx_, object, &ids) || ids.empty() || !spend(ids.length()))
            return HostValue::null();
        HostValue dictionary = HostValue::dictionary();
        JS::RootedId id(cx_);
        JS::RootedValue property(cx_);
        for (size_t i = 0; i < ids.length(); ++i) {
            id = ids[i];
            const std::optional<HostValue> key = keyFor(id);
            if (!key)
                continue;
            HostValue value = HostValue::null();
            if (JS_GetPropertyById(cx_, object, id, &property))
                value = read(property, depth + 1);
            JS_ClearPendingException(cx_);
            dictionary.setObjectForKey(value, *key);
        }
        return dictionary.count() ? dictionary : stringValue(object);
    }

    HostValue stringValue(JS::HandleObject object)
    {
        JS::RootedValue value(cx_, JS::ObjectValue(*object));
        JSString* string = JS::ToString(cx_, value);
        if (!string) {
            JS_ClearPendingException(cx_);
            return HostValue::null();
        }
        return text(string);
    }

    JSContext* cx_;
    uint32_t budget_ = ScriptValueConverter::maximumElements;
    // Rooted so that a moving collection updates the pointers isOnPath() compares. Roots are
    // released in reverse order of creation, so a reader has to live on the stack.
    JS::RootedVector<JSObject*> path_;
};

// Writes host values into the engine; collections on the current path end the walk.
class EngineWriter {
public:
    explicit EngineWriter(JSContext* cx) : cx_(cx) { }

    // False means that some part could not be converted, not that the result is unusable: an array
    // of "ok" and a text that is not UTF-8 gives ["ok", null] and false.
    bool write(const HostValue& object, JS::MutableHandleValue result, size_t depth)
    {
        result.setNull();
        switch (object.type()) {
        case HostValue::Type::Nil:
            result.setUndefined();
            return true;
        case HostValue::Type::Null:
            return true;
        case HostValue::Type::Number:
            result.set(number(object));
            return true;
        case HostValue::Type::String:
            return text(object.UTF8String(), result);
        case HostValue::Type::Array:
            // An empty array falls through to its description and arrives as a string; an empty
            // dictionary becomes an empty object.
            if (object.count())
                return collection(object, result, depth);
            break;
        case HostValue::Type::Dictionary:
            return collection(object, result, depth);
        default:
            break;
        }
        return text(object.description(), result);
    }

private:
    static JS::Value number(const HostValue& number)
    {
        if (number.isNotANumberConstant())
            return JS::NaNValue();
        switch (number.numberKind()) {
        case HostValue::NumberKind::Bool:
            return JS::BooleanValue(number.boolValue());
        case HostValue::NumberKind::Float:
        case HostValue::NumberKind::Double:
            return JS::CanonicalizedDoubleValue(number.doubleValue());
        default:
            return JS::Int32Value(number.intValue());
        }
    }

    bool text(std::string_view utf8, JS::MutableHandleValue result)
    {
        const std::string_view prefix = ConversionText::cStringPrefix(utf8);
        JSString* string = UTF8Text::isValid(prefix)
            ? JS_NewStringCopyUTF8N(cx_, JS::UTF8Chars(prefix.data(), prefix.size()))
            : nullptr;
        if (!string) {
            JS_ClearPendingException(cx_);
            result.setNull();
            return false;
        }
        result.setString(string);
        return true;
    }

    bool collection(const HostValue& object, JS::MutableHandleValue result, size_t depth)
    {
        // Identity counts, not equality, so equal but separate arrays may nest. A repeated or too
        // deep collection stays null and still counts as success: an array holding just itself
        // arrives as [null] with true.
        const bool repeated = std::any_of(path_.begin(), path_.end(),
            [&](const HostValue& open) { return open.isIdenticalTo(object); });
        if (repeated || depth >= ScriptValueConverter::maximumDepth)
            return true;
        path_.push_back(object);
        const bool written = object.isArray() ? array(object, result, depth) : properties(object, result, depth);
        path_.pop_back();
        return written;
    }

    bool array(const HostValue& elements, JS::MutableHandleValue result, size_t depth)
    {
        JS::RootedObject array(cx_, JS::NewArrayObject(cx_, 0));
        if (!array) {
            JS_ClearPendingException(cx_);
            return false;
        }
        bool complete = true;
        JS::RootedValue element(cx_);
        for (uint32_t i = 0; i < elements.count(); ++i) {
            // A failed write leaves null in `element`, which is defined all the same so that
            // positions hold. The &= keeps converting after a failure, where && would skip the
            // remaining writes.
            complete &= write(elements.objectAtIndex(i), &element, depth + 1);
            if (!JS_DefineElement(cx_, array, i, element, JSPROP_ENUMERATE)) {
                JS_ClearPendingException(cx_);
                complete = false;
            }
        }
        result.setObject(*array);
        return complete;
    }

    bool properties(const HostValue& dictionary, JS::MutableHandleValue result, size_t depth)
    {
        JS::RootedObject object(cx_, JS_NewPlainObject(cx_));
        if (!object) {
            JS_ClearPendingException(cx_);
            return false;
        }
        bool complete = true;
        JS::RootedValue value(cx_);
        JS::RootedValue name(cx_);
        JS::RootedString nameString(cx_);
        JS::RootedId id(cx_);
        // Keys with the same text end as one property holding the later key's value:
        // JSPROP_ENUMERATE alone leaves a property configurable, so it can be defined again. A key
        // that cannot be converted is left out, while a failed value is kept as null.
        for (const HostValue& key : dictionary.allKeys()) {
            complete &= write(dictionary.objectForKey(key), &value, depth + 1);
            bool named = text(key.isString() ? key.UTF8String() : key.description(), &name);
            if (named) {
                nameString = name.toString();
                named = JS_StringToId(cx_, nameString, &id);
            }
            // Defined, never set: setters a script put on Object.prototype see nothing, and a
            // key "__proto__" stays a key.
            if (!named || !JS_DefinePropertyById(cx_, object, id, value, JSPROP_ENUMERATE)) {
                JS_ClearPendingException(cx_);
                complete = false;
            }
        }
        result.setObject(*object);
        return complete;
    }

    JSContext* cx_;
    std::vector<HostValue> path_;
};

// On success the variant carries the one reference wrap() created, and the receiver has to release
// it. Without a live global in the current realm the variant stays void.
bool fillObjectVariant(JS::HandleObject object, NPVariant* result, JSContext* cx)
{
    ScriptGlobal* global = ScriptGlobal::current(cx);
    NPObject* wrapped = global ? global->wrap(object) : nullptr;
    if (!wrapped)
        return false;
    result->type = NPVariantType_Object;
    result->value.objectValue = wrapped;
    return true;
}

bool fillTextVariant(JS::HandleString string, NPVariant* result, JSContext* cx)
{
    const JS::UniqueChars chars = JS_EncodeStringToUTF8(cx, string);
    if (chars && ConversionText::fillStringVariant(chars.get(), result))
        return true;
    JS_ClearPendingException(cx);
    ConversionText::fillNullVariant(result);
    return false;
}

bool textFromVariant(const NPString& string, JS::MutableHandleValue result, JSContext* cx)
{
    // A null pointer with length 0 is the empty string; with any other length it is refused before
    // it is read. The length decides, not a terminator, so a NUL inside the text is kept.
    if ((!string.UTF8Characters && string.UTF8Length) || string.UTF8Length > JS::MaxStringLength)
        return false;
    const std::string_view bytes(string.UTF8Characters ? string.UTF8Characters : "", string.UTF8Length);
    JSString* text = UTF8Text::isValid(bytes) ? JS_NewStringCopyUTF8N(cx, JS::UTF8Chars(bytes.data(), bytes.size())) : nullptr;
    if (!text) {
        JS_ClearPendingException(cx);
        return false;
    }
    result.setString(text);
    return true;
}

// Relies on convertNPObjectToJSVal() having set the result to null: a bridge object detached by
// teardown() succeeds with that null. The plug-in's own objects and those attached to another
// global are refused.
bool objectFromVariant(NPObject* object, JS::MutableHandleValue result, JSContext* cx)
{
    const ScriptGlobal* global = ScriptGlobal::current(cx);
    JS::RootedObject scriptObject(cx);
    switch (global ? global->unwrap(object, &scriptObject) : ScriptGlobal::Unwrapped::Foreign) {
    case ScriptGlobal::Unwrapped::WrapsNothing:
        return true;
    case ScriptGlobal::Unwrapped::Object:
        result.setObject(*scriptObject);
        return true;
    default:
        return false;
    }
}

} // namespace

bool ScriptValueConverter::integralValue(double number, int32_t& integer)
{
    // The range test is negated so that NaN, which fails both comparisons, is refused too. It must
    // precede the cast, which is undefined for a double out of range. -0 is refused because an
    // int32 would lose its sign.
    if (!(number >= INT32_MIN && number <= INT32_MAX) || number != std::trunc(number) || (number == 0 && std::signbit(number)))
        return false;
    integer = static_cast<int32_t>(number);
    return true;
}

HostValue ScriptValueConverter::convertJSValToNSObject(JS::HandleValue value, JSContext* cx)
{
    return EngineReader(cx).read(value, 0);
}

HostValue ScriptValueConverter::convertJSValsToNSArray(const JS::HandleValueArray& values, JSContext* cx)
{
    return EngineReader(cx).readList(values);
}

bool ScriptValueConverter::convertNSObjectToJSVal(const HostValue& object, JS::MutableHandleValue result, JSContext* cx)
{
    return EngineWriter(cx).write(object, result, 0);
}

bool ScriptValueConverter::convertJSValToNPObject(JS::HandleValue value, NPVariant* result, JSContext* cx)
{
    if (!result)
        return false;
    ConversionText::fillVoidVariant(result);
    int32_t integer;
    if (value.isBoolean()) {
        result->type = NPVariantType_Bool;
        result->value.boolValue = value.toBoolean() ? 1 : 0;
    } else if (value.isInt32() || (value.isDouble() && integralValue(value.toDouble(), integer))) {
        result->type = NPVariantType_Int32;
        // `integer` is set only by integralValue(), which a value already stored as int32 never
        // reaches.
        result->value.intValue = value.isInt32() ? value.toInt32() : integer;
    } else if (value.isDouble()) {
        result->type = NPVariantType_Double;
        result->value.doubleValue = value.toDouble();
    } else if (value.isNull()) {
        ConversionText::fillNullVariant(result);
    } else if (value.isObject()) {
        JS::RootedObject object(cx, &value.toObject());
        return fillObjectVariant(object, result, cx);
    } else if (value.isString()) {
        JS::RootedString string(cx, value.toString());
        return fillTextVariant(string, result, cx);
    } else {
        // Undefined ends here too, as do symbols and BigInts: the variant is void, yet the answer
        // is false.
        return false;
    }
    return true;
}

bool ScriptValueConverter::convertNPObjectToJSVal(const NPVariant* variant, JS::MutableHandleValue result, JSContext* cx)
{
    // This null is what the caller finds after every failure below.
    result.setNull();
    if (!variant)
        return false;
    switch (variant->type) {
    case NPVariantType_Void:
        result.setUndefined();
        return true;
    case NPVariantType_Null:
        return true;
    case NPVariantType_Bool:
        result.setBoolean(variant->value.boolValue != 0);
        return true;
    case NPVariantType_Int32:
        result.setInt32(variant->value.intValue);
        return true;
    case NPVariantType_Double:
        // A NaN with payload bits would otherwise read as a pointer the plug-in forged.
        result.set(JS::CanonicalizedDoubleValue(variant->value.doubleValue));
        return true;
    case NPVariantType_String:
        return textFromVariant(variant->value.stringValue, result, cx);
    case NPVariantType_Object:
        return objectFromVariant(variant->value.objectValue, result, cx);
    default:
        return false;
    }
}
