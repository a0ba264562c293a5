/*
 * Implements a tagged value that is nil, null, a number, a string, bytes, an array or a
 * dictionary. A number sits in number_ under its kind_, while strings, bytes and collections live
 * behind the shared pointer object_, which is cast back only after type_ has been checked.
 * Factories set tag and payload together, and accessors asked for the wrong type answer with an
 * empty result. Equality and hashing must change together, since a dictionary's index needs equal
 * keys to hash alike.
 */
#include <Vantorel/Cocoa/HostValue.h>

#include "platform/cocoa/HostValueStorage.h"
#include "platform/cocoa/UTF8Text.h"

#include <cassert>
#include <cmath>
#include <cstring>
#include <exception>
#include <functional>

namespace {

// A function-local static, so that UTF8String() can return a reference that outlives the call even
// when the value holds no string.
const std::string& emptyString()
{
    static const std::string empty;
    return empty;
}

// Numbers equal by value hash alike across kinds: integral values by their integer, the rest by
// their bits (with one NaN and one zero).
size_t numberHash(const HostValue& number)
{
    const HostValue::NumberKind kind = number.numberKind();
    if (kind != HostValue::NumberKind::Float && kind != HostValue::NumberKind::Double)
        return std::hash<int64_t>()(number.longLongValue());
    const double value = number.doubleValue();
    if (std::isnan(value))
        return 0x7FF8;
    // The bound lies just under 2^63 (about 9.22e18), from where casting a double to int64_t is
    // undefined. 3.0 is hashed as the integer 3 and so lands with numberWithInt(3), while 2.5 goes
    // on to the double hash.
    if (value == std::trunc(value) && std::fabs(value) < 9.2e18)
        return std::hash<int64_t>()(static_cast<int64_t>(value));
    return std::hash<double>()(value);
}

bool isFloating(HostValue::NumberKind kind)
{
    return kind == HostValue::NumberKind::Float || kind == HostValue::NumberKind::Double;
}

bool numbersEqual(const HostValue& a, const HostValue& b)
{
    if (!isFloating(a.numberKind()) && !isFloating(b.numberKind()))
        return a.longLongValue() == b.longLongValue();
    const double x = a.doubleValue();
    const double y = b.doubleValue();
    // Unlike ==, this makes one NaN equal another, which matches the single hash that numberHash()
    // gives them.
    if (std::isnan(x) || std::isnan(y))
        return std::isnan(x) && std::isnan(y);
    if (isFloating(a.numberKind()) && isFloating(b.numberKind()))
        return x == y;
    // An integer against a floating value: equal only when the floating value is that integer
    // exactly (a double cannot hold every 64-bit integer).
    const HostValue& integer = isFloating(a.numberKind()) ? b : a;
    const double real = isFloating(a.numberKind()) ? x : y;
    // The integer 9007199254740993 (2^53 + 1) would round to 9007199254740992.0 as a double and
    // seem equal to it. Casting the double to int64_t instead gives 9007199254740992, so the
    // answer is false. The range check has to come before the cast.
    return real == std::trunc(real) && std::fabs(real) < 9.2e18 && static_cast<int64_t>(real) == integer.longLongValue();
}

} // namespace

HostValue HostValue::null()
{
    HostValue value;
    value.type_ = Type::Null;
    return value;
}

HostValue HostValue::numberWithBool(bool flag)
{
    HostValue value;
    value.type_ = Type::Number;
    value.kind_ = NumberKind::Bool;
    value.number_.boolean = flag;
    return value;
}

HostValue HostValue::numberWithInt(int32_t number)
{
    HostValue value;
    value.type_ = Type::Number;
    value.kind_ = NumberKind::Int;
    value.number_.integer = number;
    return value;
}

HostValue HostValue::numberWithLongLong(int64_t number)
{
    HostValue value = numberWithInt(0);
    // Int and LongLong both keep their value in number_.integer, so only the kind and the number
    // need replacing.
    value.kind_ = NumberKind::LongLong;
    value.number_.integer = number;
    return value;
}

HostValue HostValue::numberWithFloat(float number)
{
    // The float is widened and kept in number_.real: 0.1f stays about 0.10000000149 and does not
    // equal numberWithDouble(0.1).
    HostValue value = numberWithDouble(number);
    value.kind_ = NumberKind::Float;
    return value;
}

HostValue HostValue::numberWithDouble(double number)
{
    HostValue value;
    value.type_ = Type::Number;
    value.kind_ = NumberKind::Double;
    value.number_.real = number;
    return value;
}

HostValue HostValue::notANumber()
{
    HostValue value = numberWithDouble(std::nan(""));
    // The mark lets isIdenticalTo() tell this constant from a NaN made by numberWithDouble(),
    // which is equal to it but not identical.
    value.nanConstant_ = true;
    return value;
}

HostValue HostValue::string(std::string_view utf8)
{
    HostValue value;
    value.type_ = Type::String;
    value.object_ = std::make_shared<std::string>(utf8);
    return value;
}

HostValue HostValue::stringWithUTF8Bytes(const void* bytes, size_t length)
{
    // A null pointer with a length gives nil; with length 0 it goes on as empty text. Bytes that
    // are not valid UTF-8 give nil as well, not a repaired string.
    if (!bytes && length)
        return {};
    const std::string_view text(static_cast<const char*>(bytes), bytes ? length : 0);
    return UTF8Text::isValid(text) ? string(text) : HostValue();
}

HostValue HostValue::data(std::shared_ptr<NSData> data)
{
    HostValue value;
    // A null pointer becomes nil, so a value tagged Data has an object behind it and
    // isEqualAtDepth() and hash() can dereference dataValue() without a check.
    if (!data)
        return value;
    value.type_ = Type::Data;
    value.object_ = std::move(data);
    return value;
}

HostValue HostValue::array()
{
    HostValue value;
    value.type_ = Type::Array;
    value.object_ = std::make_shared<ArrayStorage>();
    return value;
}

HostValue HostValue::array(std::initializer_list<HostValue> elements)
{
    HostValue value = array();
    // addObject() refuses nil, so nil elements are dropped: {a, nil, b} gives an array of two.
    for (const HostValue& element : elements)
        value.addObject(element);
    return value;
}

HostValue HostValue::arrayWithCapacity(size_t capacity)
{
    HostValue value = array();
    try {
        value.mutableArray()->elements.reserve(capacity);
    } catch (const std::exception&) {
        // Only a hint: the array grows as elements come.
    }
    return value;
}

HostValue HostValue::dictionary()
{
    HostValue value;
    value.type_ = Type::Dictionary;
    value.object_ = std::make_shared<DictionaryStorage>();
    return value;
}

const char* HostValue::objCType() const
{
    if (type_ != Type::Number)
        return "";
    static constexpr const char* letters[] = {"c", "i", "q", "f", "d"};
    // Indexed by the kind, so the letters must stay in the order of the NumberKind enumerators.
    return letters[static_cast<size_t>(kind_)];
}

const std::string& HostValue::UTF8String() const
{
    return type_ == Type::String ? *static_cast<const std::string*>(object_.get()) : emptyString();
}

std::shared_ptr<NSData> HostValue::dataValue() const
{
    return type_ == Type::Data ? std::static_pointer_cast<NSData>(object_) : nullptr;
}

const HostValue::ArrayStorage* HostValue::arrayStorage() const
{
    return type_ == Type::Array ? static_cast<const ArrayStorage*>(object_.get()) : nullptr;
}

const HostValue::DictionaryStorage* HostValue::dictionaryStorage() const
{
    return type_ == Type::Dictionary ? static_cast<const DictionaryStorage*>(object_.get()) : nullptr;
}

HostValue::ArrayStorage* HostValue::mutableArray()
{
    return type_ == Type::Array ? static_cast<ArrayStorage*>(object_.get()) : nullptr;
}

HostValue::DictionaryStorage* HostValue::mutableDictionary()
{
    return type_ == Type::Dictionary ? static_cast<DictionaryStorage*>(object_.get()) : nullptr;
}

size_t HostValue::count() const
{
    if (const ArrayStorage* elements = arrayStorage())
        return elements->elements.size();
    if (const DictionaryStorage* entries = dictionaryStorage())
        return entries->entries.size();
    return 0;
}

// An index past the end, or a value that is no array, gives nil instead of throwing. As
// addObject() stores no nil, that answer cannot be mistaken for an element.
HostValue HostValue::objectAtIndex(size_t index) const
{
    const ArrayStorage* storage = arrayStorage();
    return storage && index < storage->elements.size() ? storage->elements[index] : HostValue();
}

bool HostValue::addObject(const HostValue& value)
{
    // The explicit temporary selects the rvalue overload; passing value on as it is would call
    // this overload again without end.
    return addObject(HostValue(value));
}

bool HostValue::addObject(HostValue&& value)
{
    ArrayStorage* storage = mutableArray();
    if (!storage || value.isNil())
        return false;
    storage->elements.push_back(std::move(value));
    return true;
}

void HostValue::removeAllObjects()
{
    // Moved out first: releasing the elements can release this very collection's last owner
    // elsewhere, and the storage must not be cleared while it is being destroyed.
    if (ArrayStorage* storage = mutableArray()) {
        auto doomed = std::move(storage->elements);
        storage->elements.clear();
    } else if (DictionaryStorage* entries = mutableDictionary()) {
        auto doomed = std::move(entries->entries);
        entries->entries.clear();
        // The positions in the index refer to entries, so leaving them would make a later lookup
        // read past the end of the emptied list.
        entries->index.clear();
    }
}

HostValue HostValue::objectForKey(const HostValue& key) const
{
    const DictionaryStorage* storage = dictionaryStorage();
    if (!storage)
        return {};
    const auto found = storage->index.find(key);
    return found == storage->index.end() ? HostValue() : storage->entries[found->second].second;
}

bool HostValue::setObjectForKey(const HostValue& value, const HostValue& key)
{
    DictionaryStorage* storage = mutableDictionary();
    if (!storage || value.isNil() || key.isNil())
        return false;
    const auto found = storage->index.find(key);
    if (found != storage->index.end()) {
        // A key already present keeps its stored key and its place in the order; only the value
        // changes.
        storage->entries[found->second].second = value;
        return true;
    }
    // An array or dictionary used as a key is copied, so that adding to the caller's collection
    // later does not change the stored key's count, and with it its hash.
    HostValue storedKey = key.copyOneLevel();
    // The size is read before the entry is appended: with three entries the new key maps to 3, and
    // the next line puts it at entries[3].
    storage->index.emplace(storedKey, storage->entries.size());
    storage->entries.emplace_back(std::move(storedKey), value);
    return true;
}

std::vector<HostValue> HostValue::allKeys() const
{
    std::vector<HostValue> keys;
    if (const DictionaryStorage* storage = dictionaryStorage()) {
        keys.reserve(storage->entries.size());
        for (const auto& entry : storage->entries)
            keys.push_back(entry.first);
    }
    return keys;
}

// A collection gets new storage with the same elements, so adding to the copy leaves the source
// alone, but nested collections are not copied in turn. Other types return themselves.
HostValue HostValue::copyOneLevel() const
{
    if (const ArrayStorage* storage = arrayStorage()) {
        HostValue copy = array();
        copy.mutableArray()->elements = storage->elements;
        return copy;
    }
    if (const DictionaryStorage* storage = dictionaryStorage()) {
        HostValue copy = dictionary();
        *copy.mutableDictionary() = *storage;
        return copy;
    }
    return *this;
}

bool HostValue::isIdenticalTo(const HostValue& other) const
{
    if (type_ != other.type_)
        return false;
    switch (type_) {
    case Type::Nil:
    case Type::Null:
        return true;
    case Type::Number:
        // Numbers have no object to compare, so even a number against itself is not identical,
        // save for the marked NaN constant.
        return nanConstant_ && other.nanConstant_;
    default:
        return object_ == other.object_;
    }
}

bool HostValue::isEqual(const HostValue& other) const
{
    return isEqualAtDepth(other, 0);
}

bool HostValue::isEqualAtDepth(const HostValue& other, size_t depth) const
{
    if (type_ != other.type_)
        return false;
    // Shared storage is equal without looking inside, and this comes before the depth limit so
    // that it holds at any level.
    if (type_ != Type::Number && isIdenticalTo(other))
        return true;
    // Bounds the recursion for deeply nested collections and for two that contain themselves.
    // Reaching the limit counts as unequal.
    if (depth >= maximumNestingDepth)
        return false;
    switch (type_) {
    case Type::Number:
        return numbersEqual(*this, other);
    case Type::String:
        return UTF8String() == other.UTF8String();
    case Type::Data:
        return dataValue()->isEqualToData(*other.dataValue());
    case Type::Array: {
        const auto& mine = arrayStorage()->elements;
        const auto& theirs = other.arrayStorage()->elements;
        if (mine.size() != theirs.size())
            return false;
        for (size_t i = 0; i < mine.size(); ++i) {
            if (!mine[i].isEqualAtDepth(theirs[i], depth + 1))
                return false;
        }
        return true;
    }
    case Type::Dictionary: {
        const DictionaryStorage& mine = *dictionaryStorage();
        const DictionaryStorage& theirs = *other.dictionaryStorage();
        // With equal sizes and unique keys, finding each of our keys on the other side is enough;
        // the order of insertion plays no part.
        if (mine.entries.size() != theirs.entries.size())
            return false;
        for (const auto& [key, value] : mine.entries) {
            const auto found = theirs.index.find(key);
            if (found == theirs.index.end() || !value.isEqualAtDepth(theirs.entries[found->second].second, depth + 1))
                return false;
        }
        return true;
    }
    default:
        return true;
    }
}

// Collections hash by their count only, as Cocoa's do, so that an element changing inside a key
// does not move the entry.
size_t HostValue::hash() const
{
    switch (type_) {
    case Type::Nil:
        return 0;
    case Type::Null:
        return 1;
    case Type::Number:
        return numberHash(*this);
    case Type::String:
        return std::hash<std::string>()(UTF8String());
    case Type::Data:
        return std::hash<std::string_view>()(dataValue()->stringView());
    default:
        // Arrays of equal length therefore collide, and a dictionary of two entries hashes like an
        // array of two; isEqual() has to tell them apart.
        return count();
    }
}
