// The host's values ("Cocoa objects"): one small type for every value that crosses a border of the
// framework (plug-in variants, script values, preferences, the players' scripting wrappers).
//
// What a HostValue is, and the rules every reader can rely on:
//
// | type       | made by                                   | copies share | objCType |
// |------------|-------------------------------------------|--------------|----------|
// | nil        | HostValue() (the default)                 | -            | ""       |
// | null       | null() (NSNull; a value, unlike nil)      | -            | ""       |
// | number     | numberWithBool/Int/LongLong/Float/Double  | -            | c i q f d|
// | string     | string(), stringWithUTF8Bytes()           | the text     | ""       |
// | data       | data()                                    | the NSData   | ""       |
// | array      | array()                                   | the elements | ""       |
// | dictionary | dictionary()                              | the entries  | ""       |
//
// - Arrays and dictionaries have reference semantics: every copy of a HostValue names the same
//   collection, and a change through one is seen through all. They never hold nil (an insertion of
//   nil is refused). A collection that contains itself keeps itself alive, like a retain cycle;
//   removeAllObjects() breaks the cycle.
// - Dictionaries take any value but nil as key and keep their entries in insertion order. Keys are
//   compared with isEqual() and hashed with hash(); a collection key is copied at insertion (one
//   level deep, as Cocoa copies keys), so a later change of the original does not move the entry.
// - Numbers remember their kind. notANumber() is the process-wide NaN constant (kCFNumberNaN): a
//   double whose value is NaN that isIdenticalTo() tells apart from any other NaN number.
// - Strings hold UTF-8 bytes. string() keeps the bytes as given (embedded NULs included) and checks
//   nothing, so text that is not UTF-8 can exist; the converters refuse it at the engine and
//   plug-in borders. stringWithUTF8Bytes() answers nil for bytes that are not strict UTF-8.
// - Numeric readers (the tables of numeric conversion in docs/ARCHITECTURE.md, "Host values"):
//   numbers convert as C++ does where that is defined and saturate where it is not (NaN gives 0,
//   a value past the integer range its nearest end, a double past the float range infinity);
//   longLong to int keeps the low 32 bits. Strings read a leading decimal number as Cocoa does.
//   Any other value reads as 0, 0.0 and NO.
// - description() is Cocoa's text: old-style property-list text for collections, with nesting
//   bounded by maximumNestingDepth and a collection met again inside itself written as "(...)"
//   or "{...}".
#pragma once

#include <Vantorel/Cocoa/NSData.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class HostValue {
public:
    enum class Type : uint8_t { Nil, Null, Number, String, Data, Array, Dictionary };
    // The kinds a number remembers, with their objCType letters.
    enum class NumberKind : uint8_t { Bool, Int, LongLong, Float, Double };

    // How deep collections nest in description() and in the converters of the script bridge.
    static constexpr size_t maximumNestingDepth = 128;

    HostValue() = default;

    static HostValue null();
    static HostValue numberWithBool(bool value);
    static HostValue numberWithInt(int32_t value);
    static HostValue numberWithLongLong(int64_t value);
    static HostValue numberWithFloat(float value);
    static HostValue numberWithDouble(double value);
    static HostValue notANumber();
    static HostValue string(std::string_view utf8);
    static HostValue stringWithUTF8Bytes(const void* bytes, size_t length);
    // nil for null data.
    static HostValue data(std::shared_ptr<NSData> data);
    static HostValue array();
    static HostValue array(std::initializer_list<HostValue> elements);
    // An empty array with room for that many elements (a hint; at most what memory allows).
    static HostValue arrayWithCapacity(size_t capacity);
    static HostValue dictionary();

    Type type() const { return type_; }
    bool isNil() const { return type_ == Type::Nil; }
    bool isNull() const { return type_ == Type::Null; }
    bool isNumber() const { return type_ == Type::Number; }
    bool isString() const { return type_ == Type::String; }
    bool isData() const { return type_ == Type::Data; }
    bool isArray() const { return type_ == Type::Array; }
    bool isDictionary() const { return type_ == Type::Dictionary; }

    // Numbers. numberKind() is meaningful for numbers only.
    NumberKind numberKind() const { return kind_; }
    const char* objCType() const;
    bool isNotANumberConstant() const { return type_ == Type::Number && nanConstant_; }
    bool boolValue() const;
    int32_t intValue() const;
    int64_t longLongValue() const;
    float floatValue() const;
    double doubleValue() const;

    // Strings: the UTF-8 bytes; empty for other values.
    const std::string& UTF8String() const;
    // Data: the bytes; null for other values.
    std::shared_ptr<NSData> dataValue() const;

    // Arrays and dictionaries: the number of elements or entries; 0 for other values.
    size_t count() const;
    // nil when out of range or not an array.
    HostValue objectAtIndex(size_t index) const;
    // NO (nothing stored) for nil or when this is not an array.
    bool addObject(const HostValue& value);
    bool addObject(HostValue&& value);
    void removeAllObjects();
    // nil when absent or not a dictionary.
    HostValue objectForKey(const HostValue& key) const;
    // NO (nothing stored) for a nil value or key, or when this is not a dictionary. A key already
    // present keeps its place and takes the new value.
    bool setObjectForKey(const HostValue& value, const HostValue& key);
    // In insertion order.
    std::vector<HostValue> allKeys() const;

    // The same object: the same collection, data or text storage, the NaN constant on both sides,
    // or both nil or both null. Numbers other than the constant are values and never identical.
    bool isIdenticalTo(const HostValue& other) const;
    // Cocoa's equality: numbers by numeric value across kinds (YES equals 1, NaN equals NaN), text
    // by bytes, data by bytes, collections element by element.
    bool isEqual(const HostValue& other) const;
    size_t hash() const;

    std::string description() const;

    // The shared storage of collections, for the description and equality code.
    struct ArrayStorage;
    struct DictionaryStorage;

private:
    const ArrayStorage* arrayStorage() const;
    const DictionaryStorage* dictionaryStorage() const;
    ArrayStorage* mutableArray();
    DictionaryStorage* mutableDictionary();
    bool isEqualAtDepth(const HostValue& other, size_t depth) const;
    HostValue copyOneLevel() const;

    Type type_ = Type::Nil;
    NumberKind kind_ = NumberKind::Int;
    bool nanConstant_ = false;
    union {
        bool boolean;
        int64_t integer;
        double real;
    } number_{};
    // The string, data or collection storage, by type.
    std::shared_ptr<void> object_;
};

struct HostValueHash {
    size_t operator()(const HostValue& value) const { return value.hash(); }
};

struct HostValueEqual {
    bool operator()(const HostValue& a, const HostValue& b) const { return a.isEqual(b); }
};
