// Values of the kit: their one-word text form, their conversion to and from NPRuntime variants.
#include "FakePlayerKit.h"

#include "../common/TextEscapes.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace kit {

// Holds one script value as a tagged record and moves it between text words, NPVariants and lists
// of movie calls. Text enters through parseMovieCalls, which splits it and hands each piece to
// parseMovieCall and then parseValue; toVariant and fromVariant form the border with the browser,
// and describe turns a value back into text for reading. A Value with a non-null object owns one
// browser reference to it: copying retains, destruction releases. These steps, and toVariant for
// strings, go through the shared browser table, so it must be filled in before such values are
// handled.
Value::Value(const Value& other)
    : kind(other.kind), boolean(other.boolean), integer(other.integer), number(other.number), text(other.text),
      object(other.object)
{
    if (object)
        browser.retainobject(object);
}

Value& Value::operator=(const Value& other)
{
    if (this != &other) {
        // The copy retains the new object before the old one is released. After the swaps the copy
        // holds the old contents, and its destructor at the end of this block drops the old
        // reference.
        Value copy(other);
        std::swap(kind, copy.kind);
        std::swap(boolean, copy.boolean);
        std::swap(integer, copy.integer);
        std::swap(number, copy.number);
        std::swap(text, copy.text);
        std::swap(object, copy.object);
    }
    return *this;
}

Value::~Value()
{
    if (object)
        browser.releaseobject(object);
}

Value Value::null()
{
    Value v;
    v.kind = Kind::Null;
    return v;
}

Value Value::of(bool flag)
{
    Value v;
    v.kind = Kind::Bool;
    v.boolean = flag;
    return v;
}

Value Value::of(int32_t value)
{
    Value v;
    v.kind = Kind::Int;
    v.integer = value;
    return v;
}

Value Value::of(double value)
{
    Value v;
    v.kind = Kind::Double;
    v.number = value;
    return v;
}

// Pass a std::string, not a literal: a bare char pointer converts to bool in preference to
// std::string, so it would pick the bool overload and give true.
Value Value::of(std::string text)
{
    Value v;
    v.kind = Kind::String;
    v.text = std::move(text);
    return v;
}

// Takes over a reference the caller already holds, without retaining; the destructor gives it
// back. A caller that needs to keep its own reference must retain first, as fromVariant does. A
// null pointer becomes the Null kind.
Value Value::adopting(NPObject* object)
{
    Value v;
    if (!object)
        return null();
    v.kind = Kind::Object;
    v.object = object;
    return v;
}

std::optional<double> Value::numeric() const
{
    switch (kind) {
    case Kind::Int:
        return integer;
    case Kind::Double:
        return number;
    case Kind::Bool:
        return boolean ? 1.0 : 0.0;
    case Kind::String: {
        const char* start = text.c_str();
        char* end = nullptr;
        // A leading number is enough here: "12px" gives 12, while "px" leaves end at start and
        // gives no number. parseValue is stricter and refuses trailing characters.
        const double parsed = std::strtod(start, &end);
        if (end == start)
            return std::nullopt;
        return parsed;
    }
    default:
        return std::nullopt;
    }
}

// Unlike numeric(), this converts nothing: an Int 5 gives no string.
std::optional<std::string> Value::string() const
{
    if (kind == Kind::String)
        return text;
    return std::nullopt;
}

std::string escaped(const std::string& bytes)
{
    return textescapes::quotable(bytes.data(), bytes.size());
}

std::string unescaped(const std::string& text)
{
    return textescapes::unescaped(text);
}

std::vector<std::string> words(const std::string& text)
{
    return textescapes::words(text);
}

std::string describe(const Value& value)
{
    switch (value.kind) {
    case Value::Kind::Void:
        return "void";
    case Value::Kind::Null:
        return "null";
    case Value::Kind::Bool:
        return value.boolean ? "true" : "false";
    case Value::Kind::Int:
        return "int:" + std::to_string(value.integer);
    case Value::Kind::Double:
        return "double:" + textescapes::doubleText(value.number);
    case Value::Kind::String:
        return "string:\"" + escaped(value.text) + '"';
    case Value::Kind::Object:
        return "object";
    }
    return "?";
}

std::string describeArguments(const std::vector<Value>& values)
{
    std::string out;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i)
            out += ", ";
        out += describe(values[i]);
    }
    return out;
}

std::optional<Value> parseValue(const std::string& word)
{
    if (word == "void")
        return Value();
    if (word == "null")
        return Value::null();
    if (word == "true" || word == "false")
        return Value::of(word == "true");
    if (word == "object") {
        // Made fresh each time the value reaches the browser.
        Value v;
        // The kind is Object but the pointer stays null, which marks a placeholder: copying and
        // destroying it touch no reference count, and toVariant creates the real object.
        v.kind = Value::Kind::Object;
        return v;
    }
    // Only the first colon separates kind from text, so "string:a:b" carries "a:b", and "string:"
    // is a valid empty string.
    const size_t colon = word.find(':');
    if (colon == std::string::npos)
        return std::nullopt;
    const std::string kind = word.substr(0, colon);
    const std::string text = word.substr(colon + 1);
    if (kind == "string")
        return Value::of(unescaped(text));
    char* end = nullptr;
    if (kind == "int") {
        const long parsed = std::strtol(text.c_str(), &end, 10);
        // The empty check is needed because strtol leaves end at the terminator for "", so *end
        // alone would accept "int:" as 0. For "int:12x" end stops at the x and the word is
        // refused.
        if (text.empty() || *end)
            return std::nullopt;
        return Value::of(static_cast<int32_t>(parsed));
    }
    if (kind == "double") {
        const double parsed = std::strtod(text.c_str(), &end);
        if (text.empty() || *end)
            return std::nullopt;
        return Value::of(parsed);
    }
    return std::nullopt;
}

std::optional<Answer> parseAnswer(const std::string& word)
{
    // These two words are answers but not values; parseValue would refuse them, so they are tested
    // first.
    if (word == "fail")
        return Answer{Answer::Kind::Fail, {}};
    if (word == "missing")
        return Answer{Answer::Kind::Missing, {}};
    auto value = parseValue(word);
    if (!value)
        return std::nullopt;
    return Answer{Answer::Kind::Value, *value};
}

// The caller owns what the result holds and has to release it: a string is a fresh block, an
// existing object carries one extra reference.
NPVariant toVariant(const Value& value)
{
    NPVariant variant{};
    // Void is set first so that a failed string allocation below still returns a valid variant.
    variant.type = NPVariantType_Void;
    switch (value.kind) {
    case Value::Kind::Void:
        break;
    case Value::Kind::Null:
        variant.type = NPVariantType_Null;
        break;
    case Value::Kind::Bool:
        variant.type = NPVariantType_Bool;
        variant.value.boolValue = value.boolean;
        break;
    case Value::Kind::Int:
        variant.type = NPVariantType_Int32;
        variant.value.intValue = value.integer;
        break;
    case Value::Kind::Double:
        variant.type = NPVariantType_Double;
        variant.value.doubleValue = value.number;
        break;
    case Value::Kind::String: {
        // The block comes from the browser's allocator because the release of an NPRuntime string
        // variant frees it with the matching browser function. The extra byte is a terminating
        // zero, not counted in the length: "abc" takes 4 bytes and reports 3.
        auto* bytes = static_cast<NPUTF8*>(browser.memalloc(static_cast<uint32_t>(value.text.size() + 1)));
        if (!bytes)
            break;
        std::memcpy(bytes, value.text.data(), value.text.size());
        bytes[value.text.size()] = 0;
        variant.type = NPVariantType_String;
        variant.value.stringValue = {bytes, static_cast<uint32_t>(value.text.size())};
        break;
    }
    case Value::Kind::Object:
        variant.type = NPVariantType_Object;
        variant.value.objectValue = value.object ? browser.retainobject(value.object)
                                                 : createObject(nullptr, std::make_shared<ScriptNode>(), "answer");
        break;
    }
    return variant;
}

// The variant is only read and stays the caller's to release; the result has its own copy of a
// string or its own reference to an object.
Value fromVariant(const NPVariant& variant)
{
    switch (variant.type) {
    case NPVariantType_Null:
        return Value::null();
    case NPVariantType_Bool:
        // The cast selects the bool overload whatever integer type boolValue has; otherwise it
        // could become an Int.
        return Value::of(static_cast<bool>(variant.value.boolValue));
    case NPVariantType_Int32:
        return Value::of(variant.value.intValue);
    case NPVariantType_Double:
        return Value::of(variant.value.doubleValue);
    case NPVariantType_String: {
        const NPString& s = variant.value.stringValue;
        // Built from pointer and length, since an NPString need not end in a zero and may contain
        // one.
        return Value::of(s.UTF8Characters ? std::string(s.UTF8Characters, s.UTF8Length) : std::string());
    }
    case NPVariantType_Object:
        return variant.value.objectValue ? Value::adopting(browser.retainobject(variant.value.objectValue))
                                         : Value::null();
    default:
        return Value();
    }
}

// Accepts "evaluate name" with exactly two words, or "invoke name" followed by any number of
// values. "invoke resize int:3 true" gives the name resize with arguments Int 3 and Bool true. One
// unreadable argument rejects the whole call.
std::optional<MovieCall> parseMovieCall(const std::string& text)
{
    std::vector<std::string> parts = words(text);
    if (parts.size() < 2)
        return std::nullopt;
    MovieCall call;
    if (parts[0] == "evaluate") {
        call.evaluate = true;
        call.name = unescaped(parts[1]);
        return parts.size() == 2 ? std::optional<MovieCall>(call) : std::nullopt;
    }
    if (parts[0] != "invoke")
        return std::nullopt;
    call.name = unescaped(parts[1]);
    for (size_t i = 2; i < parts.size(); ++i) {
        auto value = parseValue(parts[i]);
        if (!value)
            return std::nullopt;
        call.arguments.push_back(*value);
    }
    return call;
}

std::vector<MovieCall> parseMovieCalls(const std::string& text)
{
    std::vector<MovieCall> calls;
    size_t start = 0;
    // The bound includes text.size() so that the piece after a final semicolon is visited too;
    // substr gives an empty string there. The last piece sets end to text.size(), so start passes
    // it and the loop ends.
    while (start <= text.size()) {
        size_t end = text.find(';', start);
        if (end == std::string::npos)
            end = text.size();
        // Pieces are cut before any unescaping, so a plain semicolon ends a call even inside a
        // string argument.
        const std::string piece = text.substr(start, end - start);
        // Blank pieces are skipped silently; a malformed one is logged and left out, and the calls
        // after it are still read.
        if (auto call = parseMovieCall(piece))
            calls.push_back(*call);
        else if (!words(piece).empty())
            logLine("bad movie call \"" + escaped(piece) + '"');
        start = end + 1;
    }
    return calls;
}

} // namespace kit
