/*
 * Pins down what a host value answers when it is read as a number, compared, used as a key, shared
 * or printed. The numeric tests are tables: a row holds a value and its five expected readings,
 * and expectNumeric checks them under the row's label. The other tests build small values by hand
 * and question them directly. Copies of a collection refer to one collection, and several tests
 * rely on that to grow a structure, or close a cycle in it, through a second handle.
 */
#include <Vantorel/Cocoa/HostValue.h>

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr float finf = std::numeric_limits<float>::infinity();

// One value and what its five numeric accessors must answer. The readings are listed separately
// because none follows from another: the string "1e39" is 1 as an int, 1e39 as a double and
// infinity as a float.
struct NumericCase {
    const char* what;
    HostValue value;
    bool boolValue;
    int32_t intValue;
    int64_t longLongValue;
    double doubleValue;
    float floatValue;
};

void expectNumeric(const NumericCase& c)
{
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.value.boolValue(), c.boolValue);
    EXPECT_EQ(c.value.intValue(), c.intValue);
    EXPECT_EQ(c.value.longLongValue(), c.longLongValue);
    // NaN compares unequal even to itself, so EXPECT_EQ would fail on the right answer. The double
    // and the float readings each need this branch.
    if (std::isnan(c.doubleValue))
        EXPECT_TRUE(std::isnan(c.value.doubleValue()));
    else
        EXPECT_EQ(c.value.doubleValue(), c.doubleValue);
    if (std::isnan(c.floatValue))
        EXPECT_TRUE(std::isnan(c.value.floatValue()));
    else
        EXPECT_EQ(c.value.floatValue(), c.floatValue);
}

TEST(HostValue, NumbersConvertAndSaturateWhereCWouldBeUndefined)
{
    const double nan = std::nan("");
    // Integers and doubles narrow by different rules. The 64-bit integer 2^32 + 5 wraps to the int
    // 5, while the double 2^31 is clamped to INT_MAX and still fits the 64-bit reading exactly.
    // Fractions are cut toward zero, so -2.9 gives -2. NaN is true although both its integer
    // readings are 0. Null, nil and collections read as false and zero throughout, even an array
    // that holds a 3.
    const NumericCase cases[] = {
        {"YES", HostValue::numberWithBool(true), true, 1, 1, 1.0, 1.0f},
        {"NO", HostValue::numberWithBool(false), false, 0, 0, 0.0, 0.0f},
        {"int -7", HostValue::numberWithInt(-7), true, -7, -7, -7.0, -7.0f},
        {"int 0", HostValue::numberWithInt(0), false, 0, 0, 0.0, 0.0f},
        // A 64-bit integer keeps its low 32 bits as an int.
        {"2^32 + 5", HostValue::numberWithLongLong((int64_t(1) << 32) + 5), true, 5, (int64_t(1) << 32) + 5, 4294967301.0, 4294967301.0f},
        {"-1 - 2^32", HostValue::numberWithLongLong(-1 - (int64_t(1) << 32)), true, -1, -1 - (int64_t(1) << 32), -4294967297.0, -4294967297.0f},
        {"0.5", HostValue::numberWithDouble(0.5), true, 0, 0, 0.5, 0.5f},
        {"-2.9", HostValue::numberWithDouble(-2.9), true, -2, -2, -2.9, -2.9f},
        {"float 1.25", HostValue::numberWithFloat(1.25f), true, 1, 1, 1.25, 1.25f},
        {"NaN", HostValue::numberWithDouble(nan), true, 0, 0, nan, static_cast<float>(nan)},
        {"the NaN constant", HostValue::notANumber(), true, 0, 0, nan, static_cast<float>(nan)},
        {"2^31", HostValue::numberWithDouble(2147483648.0), true, INT_MAX, 2147483648, 2147483648.0, 2147483648.0f},
        {"-2^31", HostValue::numberWithDouble(-2147483648.0), true, INT_MIN, -2147483648LL, -2147483648.0, -2147483648.0f},
        {"-2^31 - 0.5", HostValue::numberWithDouble(-2147483648.5), true, INT_MIN, -2147483648LL, -2147483648.5, -2147483648.0f},
        {"1e300", HostValue::numberWithDouble(1e300), true, INT_MAX, LLONG_MAX, 1e300, finf},
        {"-1e300", HostValue::numberWithDouble(-1e300), true, INT_MIN, LLONG_MIN, -1e300, -finf},
        {"+inf", HostValue::numberWithDouble(inf), true, INT_MAX, LLONG_MAX, inf, finf},
        {"2^63", HostValue::numberWithDouble(9223372036854775808.0), true, INT_MAX, LLONG_MAX, 9223372036854775808.0, 9223372036854775808.0f},
        {"largest float", HostValue::numberWithDouble(FLT_MAX), true, INT_MAX, LLONG_MAX, FLT_MAX, FLT_MAX},
        {"null", HostValue::null(), false, 0, 0, 0.0, 0.0f},
        {"nil", HostValue(), false, 0, 0, 0.0, 0.0f},
        {"array", HostValue::array({HostValue::numberWithInt(3)}), false, 0, 0, 0.0, 0.0f},
    };
    for (const NumericCase& c : cases)
        expectNumeric(c);
}

TEST(HostValue, StringsReadTheirLeadingNumberAsCocoaDoes)
{
    // The integer readings stop at the first character that is not a digit, while the floating
    // readings take the fraction and exponent too: "3.75e1x" is 3 and 37.5. The boolean looks at
    // the text and not at the number, so ".5" is false with a double of 0.5, and "1e-999" is true
    // with a double of 0. An integer out of range clamps here, unlike a 64-bit number, which
    // wraps. The NUL case passes its length because a plain C string would end at the NUL, and its
    // literal is in two pieces because \02 would be read as one octal escape.
    const NumericCase cases[] = {
        {"plain", HostValue::string("42"), true, 42, 42, 42.0, 42.0f},
        {"white space and sign", HostValue::string(" \t\r\n\v\f-17abc"), true, -17, -17, -17.0, -17.0f},
        {"plus", HostValue::string("+8"), true, 8, 8, 8.0, 8.0f},
        {"fraction", HostValue::string("3.75e1x"), true, 3, 3, 37.5, 37.5f},
        {"leading dot", HostValue::string(".5"), false, 0, 0, 0.5, 0.5f},
        {"int overflow", HostValue::string("2147483648"), true, INT_MAX, 2147483648, 2147483648.0, 2147483648.0f},
        {"int underflow", HostValue::string("-2147483649"), true, INT_MIN, -2147483649LL, -2147483649.0, -2147483649.0f},
        {"long long overflow", HostValue::string("99999999999999999999"), true, INT_MAX, LLONG_MAX, 1e20, 1e20f},
        {"double overflow", HostValue::string("1e999"), true, 1, 1, inf, finf},
        {"double underflow", HostValue::string("1e-999"), true, 1, 1, 0.0, 0.0f},
        {"beyond float", HostValue::string("1e39"), true, 1, 1, 1e39, finf},
        {"empty", HostValue::string(""), false, 0, 0, 0.0, 0.0f},
        {"no digits", HostValue::string("-x"), false, 0, 0, 0.0, 0.0f},
        // Neither hexadecimal nor the names of infinity and NaN are numbers here.
        {"hex", HostValue::string("0x1A"), false, 0, 0, 0.0, 0.0f},
        {"inf", HostValue::string("inf"), false, 0, 0, 0.0, 0.0f},
        {"nan", HostValue::string("nan"), false, 0, 0, 0.0, 0.0f},
        {"exponent without digits", HostValue::string("2e+"), true, 2, 2, 2.0, 2.0f},
        {"yes", HostValue::string("yes"), true, 0, 0, 0.0, 0.0f},
        {"True", HostValue::string("  True"), true, 0, 0, 0.0, 0.0f},
        {"zeros then 1", HostValue::string("-0001"), true, -1, -1, -1.0, -1.0f},
        {"zero", HostValue::string("000"), false, 0, 0, 0.0, 0.0f},
        {"no", HostValue::string("no"), false, 0, 0, 0.0, 0.0f},
        {"embedded NUL ends nothing", HostValue::string(std::string_view("1\0" "2", 3)), true, 1, 1, 1.0, 1.0f},
    };
    for (const NumericCase& c : cases)
        expectNumeric(c);
}

TEST(HostValue, NumbersRememberTheirKind)
{
    // The kind comes from the factory that made the number and not from its value: 1 appears here
    // under five different letters. VariantConverter picks the variant type by kind, so a number
    // that lost its kind would leave as another type of variant. The NaN constant counts as an
    // ordinary double.
    const struct {
        HostValue value;
        const char* objCType;
    } cases[] = {
        {HostValue::numberWithBool(true), "c"},
        {HostValue::numberWithInt(1), "i"},
        {HostValue::numberWithLongLong(1), "q"},
        {HostValue::numberWithFloat(1), "f"},
        {HostValue::numberWithDouble(1), "d"},
        {HostValue::notANumber(), "d"},
        {HostValue::string("1"), ""},
        {HostValue::null(), ""},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(c.value.objCType(), c.objCType) << c.value.description();
}

// Two questions are kept apart: whether a value is the shared constant, and whether it equals it.
// Repeated calls to notANumber must give the identical object, while a NaN made from a double is a
// different one. Equality cannot be left to the == of doubles, which denies that NaN equals NaN
// and would make the lookup below miss its entry.
TEST(HostValue, TheNaNConstantIsKnownByIdentityOnly)
{
    const HostValue constant = HostValue::notANumber();
    const HostValue other = HostValue::numberWithDouble(std::nan(""));
    EXPECT_TRUE(constant.isNotANumberConstant());
    EXPECT_TRUE(constant.isIdenticalTo(HostValue::notANumber()));
    EXPECT_FALSE(other.isNotANumberConstant());
    EXPECT_FALSE(other.isIdenticalTo(constant));
    // Equal as values all the same, so both find the same dictionary entry.
    EXPECT_TRUE(other.isEqual(constant));
    HostValue dictionary = HostValue::dictionary();
    dictionary.setObjectForKey(HostValue::string("nan"), constant);
    EXPECT_EQ(dictionary.objectForKey(other).UTF8String(), "nan");
}

TEST(HostValue, NilAndNullDiffer)
{
    EXPECT_TRUE(HostValue().isNil());
    EXPECT_FALSE(HostValue().isNull());
    EXPECT_TRUE(HostValue::null().isNull());
    EXPECT_FALSE(HostValue().isEqual(HostValue::null()));
    EXPECT_EQ(HostValue().description(), "(null)");
    EXPECT_EQ(HostValue::null().description(), "<null>");
    // Collections hold null but refuse nil.
    HostValue array = HostValue::array();
    EXPECT_TRUE(array.addObject(HostValue::null()));
    EXPECT_FALSE(array.addObject(HostValue()));
    EXPECT_EQ(array.count(), 1u);
    HostValue dictionary = HostValue::dictionary();
    // The object comes first and the key second, so this call has a nil object and the next one a
    // nil key. The count of 0 afterwards shows that a refused call leaves no half-made entry
    // behind.
    EXPECT_FALSE(dictionary.setObjectForKey(HostValue(), HostValue::string("k")));
    EXPECT_FALSE(dictionary.setObjectForKey(HostValue::string("v"), HostValue()));
    EXPECT_EQ(dictionary.count(), 0u);
}

TEST(HostValue, CollectionsAreSharedByEveryCopy)
{
    HostValue array = HostValue::array();
    // Assigning a HostValue copies the handle and not the elements, so an element added through
    // alias is counted through array. A fresh array with the same content is equal to it but not
    // identical.
    HostValue alias = array;
    alias.addObject(HostValue::numberWithInt(1));
    EXPECT_EQ(array.count(), 1u);
    EXPECT_TRUE(array.isIdenticalTo(alias));
    EXPECT_FALSE(array.isIdenticalTo(HostValue::array({HostValue::numberWithInt(1)})));
    EXPECT_TRUE(array.isEqual(HostValue::array({HostValue::numberWithInt(1)})));

    HostValue dictionary = HostValue::dictionary();
    HostValue inner = dictionary;
    inner.setObjectForKey(HostValue::string("v"), HostValue::string("k"));
    EXPECT_EQ(dictionary.objectForKey(HostValue::string("k")).UTF8String(), "v");
    // A key already there keeps its place.
    dictionary.setObjectForKey(HostValue::string("a"), HostValue::string("z"));
    // The keys went in as k, then z. If writing k again removed it and added it at the end,
    // allKeys()[0] would now be z. The count stays 2 and only the value changes, from v to w.
    dictionary.setObjectForKey(HostValue::string("w"), HostValue::string("k"));
    ASSERT_EQ(dictionary.allKeys().size(), 2u);
    EXPECT_EQ(dictionary.allKeys()[0].UTF8String(), "k");
    EXPECT_EQ(dictionary.objectForKey(HostValue::string("k")).UTF8String(), "w");
}

// Each case stores under one key and reads back through a separately made lookup value, so a match
// by identity is not enough. Numbers of different kinds have to meet: int 5 with double 5.0, and
// true with the 64-bit integer 1.
TEST(HostValue, AnyValueIsAKeyComparedByValue)
{
    HostValue dictionary = HostValue::dictionary();
    HostValue arrayKey = HostValue::array({HostValue::string("x")});
    const struct {
        HostValue key;
        HostValue lookup;
    } cases[] = {
        {HostValue::numberWithInt(5), HostValue::numberWithDouble(5.0)},
        {HostValue::numberWithBool(true), HostValue::numberWithLongLong(1)},
        {HostValue::numberWithDouble(0.25), HostValue::numberWithFloat(0.25f)},
        {HostValue::null(), HostValue::null()},
        {HostValue::string("5"), HostValue::string("5")},
        {HostValue::data(NSData::dataWithString("ab")), HostValue::data(NSData::dataWithString("ab"))},
        {arrayKey, HostValue::array({HostValue::string("x")})},
    };
    // The running number is both the stored object and the expected answer. It starts again at 0
    // before the second loop, so both loops must walk the cases in the same order. Two keys that
    // compared equal would share one entry, and the count would fall below 7.
    int n = 0;
    for (const auto& c : cases)
        ASSERT_TRUE(dictionary.setObjectForKey(HostValue::numberWithInt(n++), c.key));
    // The number 5 and the string "5" are different keys; so are the numbers 2^53 + 1 and 2^53.
    EXPECT_EQ(dictionary.count(), 7u);
    n = 0;
    for (const auto& c : cases)
        EXPECT_EQ(dictionary.objectForKey(c.lookup).intValue(), n++) << c.key.description();
    // 2^53 + 1 has no exact double and rounds to 2^53. Comparing the two as doubles would call
    // them equal, so the integer has to be compared without that rounding.
    EXPECT_FALSE(HostValue::numberWithLongLong((int64_t(1) << 53) + 1).isEqual(HostValue::numberWithDouble(9007199254740992.0)));

    // The key was copied: changing the array afterwards neither moves nor changes the entry.
    arrayKey.addObject(HostValue::string("y"));
    // 6 is the number stored for the last case, whose key was arrayKey while it held only x. The
    // grown array is now equal to no key in the dictionary, so looking it up gives nil.
    EXPECT_EQ(dictionary.objectForKey(HostValue::array({HostValue::string("x")})).intValue(), 6);
    EXPECT_TRUE(dictionary.objectForKey(arrayKey).isNil());
}

TEST(HostValue, StringsKeepTheirBytesOrRefuseBadUTF8)
{
    // The length is given because the literal alone would end at its NUL and leave just "a".
    const std::string withNul("a\0b", 3);
    EXPECT_EQ(HostValue::string(withNul).UTF8String(), withNul);
    EXPECT_EQ(HostValue::stringWithUTF8Bytes(withNul.data(), withNul.size()).UTF8String(), withNul);
    EXPECT_EQ(HostValue::stringWithUTF8Bytes("\xC3\xA9", 2).UTF8String(), "\xC3\xA9");
    // Each entry breaks UTF-8 in a different way. C0 AF spells U+002F in two bytes where one is
    // required, ED A0 80 would be U+D800, F4 90 80 80 would be U+110000, and E2 82 lacks the third
    // byte that E2 announces. Only stringWithUTF8Bytes refuses such input: string accepts a lone
    // FF byte, as the description cases show.
    const struct {
        const char* what;
        std::string bytes;
    } bad[] = {
        {"lone continuation", "\x80"},
        {"overlong slash", "\xC0\xAF"},
        {"surrogate", "\xED\xA0\x80"},
        {"past U+10FFFF", "\xF4\x90\x80\x80"},
        {"cut sequence", "a\xE2\x82"},
    };
    for (const auto& c : bad)
        EXPECT_TRUE(HostValue::stringWithUTF8Bytes(c.bytes.data(), c.bytes.size()).isNil()) << c.what;
    // VariantConverter hands a variant's pointer and length straight on, so this pair decides what
    // its String variants give: nil for a NULL pointer with a length, an empty text for one
    // without.
    EXPECT_TRUE(HostValue::stringWithUTF8Bytes(nullptr, 3).isNil());
    EXPECT_EQ(HostValue::stringWithUTF8Bytes(nullptr, 0).UTF8String(), "");
}

TEST(HostValue, DescriptionIsOldStylePropertyListText)
{
    HostValue nestedDictionary = HostValue::dictionary();
    // The key b goes in before a, yet the expected text lists a first: a description orders
    // entries by key and not by insertion.
    nestedDictionary.setObjectForKey(HostValue::array({HostValue::numberWithInt(1)}), HostValue::string("b"));
    nestedDictionary.setObjectForKey(HostValue::string("x y"), HostValue::string("a"));
    HostValue numberKeys = HostValue::dictionary();
    numberKeys.setObjectForKey(HostValue::string("five"), HostValue::numberWithInt(5));
    // Quotes and escapes appear only inside collections; a string on its own is its own
    // description. Characters beyond ASCII are written as UTF-16 units, so U+1F600 becomes the
    // surrogate pair d83d, de00, while the byte FF, which is not UTF-8, is written as 00ff. A
    // nested collection's opening bracket is indented by its own level on top of the element's:
    // eight spaces inside an array, and four extra after the equals sign of a dictionary entry.
    // Data is grouped in fours, which leaves 6f by itself.
    const struct {
        HostValue value;
        const char* text;
    } cases[] = {
        {HostValue::numberWithInt(-3), "-3"},
        {HostValue::numberWithBool(true), "1"},
        {HostValue::numberWithDouble(0.1), "0.1"},
        {HostValue::numberWithDouble(1.0 / 3), "0.3333333333333333"},
        {HostValue::numberWithFloat(0.1f), "0.1"},
        {HostValue::numberWithDouble(1e21), "1e+21"},
        {HostValue::notANumber(), "nan"},
        {HostValue::string("a \"b\""), "a \"b\""},
        {HostValue::data(NSData::dataWithString("Hello")), "<48656c6c 6f>"},
        {HostValue::data(NSData::data()), "<>"},
        {HostValue::array(), "(\n)"},
        {HostValue::dictionary(), "{\n}"},
        {HostValue::array({HostValue::numberWithInt(1), HostValue::string("b c"), HostValue::null()}),
            "(\n    1,\n    \"b c\",\n    \"<null>\"\n)"},
        {HostValue::array({HostValue::string("ok_$+/:.-9"), HostValue::string(""), HostValue::string("tab\there\n\\")}),
            "(\n    ok_$+/:.-9,\n    \"\",\n    \"tab\\there\\n\\\\\"\n)"},
        {HostValue::array({HostValue::string("\xC3\xA9\xF0\x9F\x98\x80"), HostValue::string("\x01\xFF")}),
            "(\n    \"\\U00e9\\Ud83d\\Ude00\",\n    \"\\U0001\\U00ff\"\n)"},
        {HostValue::array({HostValue::numberWithInt(1), HostValue::array({HostValue::numberWithInt(2)})}),
            "(\n    1,\n        (\n        2\n    )\n)"},
        {nestedDictionary, "{\n    a = \"x y\";\n    b =     (\n        1\n    );\n}"},
        {numberKeys, "{\n    5 = five;\n}"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.value.description(), c.text);
}

TEST(HostValue, DescriptionEndsOnCollectionsThatContainThemselves)
{
    HostValue array = HostValue::array({HostValue::numberWithInt(1)});
    // The array now holds itself as its second element. The description prints it once in full and
    // writes (...) where it is met again. The dictionary below goes through the same array and
    // also holds itself, so both marks appear in one text.
    array.addObject(array);
    HostValue dictionary = HostValue::dictionary();
    dictionary.setObjectForKey(dictionary, HostValue::string("self"));
    dictionary.setObjectForKey(array, HostValue::string("array"));
    EXPECT_EQ(array.description(), "(\n    1,\n        (...)\n)");
    EXPECT_EQ(dictionary.description(),
        "{\n    array =     (\n        1,\n                (...)\n    );\n    self =     {...};\n}");
    // Equality against itself ends too.
    EXPECT_TRUE(array.isEqual(array));
    // The first elements are equal, so the answer rests on the second: the cyclic array with two
    // elements against an empty one.
    EXPECT_FALSE(array.isEqual(HostValue::array({HostValue::numberWithInt(1), HostValue::array()})));

    // Deep acyclic nesting stops at the depth bound instead of running the stack out.
    const auto nest = [](size_t depth) {
        // Gives depth + 1 arrays, one inside the other. innermost starts as a second handle on
        // outermost, so each addObject extends the chain that outermost returns; with copied
        // contents the result would stay empty.
        HostValue outermost = HostValue::array();
        HostValue innermost = outermost;
        for (size_t i = 0; i < depth; ++i) {
            HostValue next = HostValue::array();
            innermost.addObject(next);
            innermost = next;
        }
        return outermost;
    };
    // Four times the bound is well past it, so the (...) found here marks the depth cut and not a
    // cycle. The chain of 8 shows that shallow nesting is printed whole.
    const HostValue deep = nest(4 * HostValue::maximumNestingDepth);
    EXPECT_NE(deep.description().find("(...)"), std::string::npos);
    EXPECT_EQ(nest(8).description().find("(...)"), std::string::npos);
    // Past the bound, equal structures no longer compare equal: the bound is part of the answer.
    EXPECT_TRUE(nest(8).isEqual(nest(8)));
    EXPECT_FALSE(deep.isEqual(nest(4 * HostValue::maximumNestingDepth)));

    // The cycles would keep these alive, as retain cycles do.
    array.removeAllObjects();
    dictionary.removeAllObjects();
}

} // namespace
