#include "BrowserTable.h"
#include "ScriptTestRealm.h"

#include "script/BridgeObject.h"

#include "host/BrowserFunctions.h"

#include <cmath>
#include <cstring>

namespace {

// A host value's shape with its kinds: what a conversion must keep.
std::string signature(const HostValue& value)
{
    switch (value.type()) {
    case HostValue::Type::Nil:
        return "nil";
    case HostValue::Type::Null:
        return "null";
    case HostValue::Type::Number:
        return std::string(value.objCType()) + ":" + value.description();
    case HostValue::Type::String:
        return "'" + value.UTF8String() + "'";
    case HostValue::Type::Data:
        return value.description();
    case HostValue::Type::Array: {
        std::string text = "[";
        for (size_t i = 0; i < value.count(); ++i)
            text += (i ? "," : "") + signature(value.objectAtIndex(i));
        return text + "]";
    }
    case HostValue::Type::Dictionary: {
        std::string text = "{";
        for (const HostValue& key : value.allKeys())
            text += signature(key) + "=" + signature(value.objectForKey(key)) + ";";
        return text + "}";
    }
    }
    return "?";
}

// The same for a script value, computed by the engine; own properties only.
const char* const describeSource = R"(
    function describe(v) {
        if (v === null) return 'null';
        if (Array.isArray(v)) return '[' + v.map(describe).join(',') + ']';
        if (typeof v === 'object') {
            if (Object.getPrototypeOf(v) !== Object.prototype) return 'odd prototype';
            return '{' + Object.getOwnPropertyNames(v).map(k => k + ':' + describe(v[k])).join(',') + '}';
        }
        if (typeof v === 'string') return JSON.stringify(v);
        return typeof v + ' ' + (Object.is(v, -0) ? '-0' : String(v));
    }
    describe)";

class ConverterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(realm.global, nullptr);
        ASSERT_TRUE(realm.evaluate(describeSource, &describeFunction));
    }

    std::string describe(JS::HandleValue value)
    {
        JS::RootedValue result(realm.cx);
        JS::RootedValueArray<1> args(realm.cx);
        args[0].set(value);
        JS::RootedValue function(realm.cx, describeFunction);
        if (!JS::Call(realm.cx, JS::UndefinedHandleValue, function, args, &result) || !result.isString())
            return "describe failed";
        JS::RootedString text(realm.cx, result.toString());
        return JS_EncodeStringToUTF8(realm.cx, text).get();
    }

    std::string describeScript(const std::string& source)
    {
        JS::RootedValue value(realm.cx);
        if (!realm.evaluate(source, &value))
            return "threw";
        return describe(value);
    }

    std::string describeHost(const HostValue& host, bool expectedAnswer = true)
    {
        JS::RootedValue value(realm.cx);
        EXPECT_EQ(ScriptValueConverter::convertNSObjectToJSVal(host, &value, realm.cx), expectedAnswer) << signature(host);
        EXPECT_FALSE(JS_IsExceptionPending(realm.cx));
        return describe(value);
    }

    TestRealm realm;
    JS::PersistentRootedValue describeFunction{realm.cx};
};

HostValue dictionaryOf(std::initializer_list<std::pair<HostValue, HostValue>> entries)
{
    HostValue dictionary = HostValue::dictionary();
    for (const auto& [key, value] : entries)
        dictionary.setObjectForKey(value, key);
    return dictionary;
}

HostValue text(const char* utf8)
{
    return HostValue::string(utf8);
}

HostValue integer(int32_t n)
{
    return HostValue::numberWithInt(n);
}

// Rows that round-trip: the script's value converts to the host value, and the host value
// converts to a script value that looks like the script's.
TEST_F(ConverterTest, RowsThatRoundTrip)
{
    const struct {
        const char* script;
        HostValue host;
    } rows[] = {
        {"true", HostValue::numberWithBool(true)},
        {"false", HostValue::numberWithBool(false)},
        {"7", integer(7)},
        {"-2147483648", integer(INT32_MIN)},
        {"0.25", HostValue::numberWithDouble(0.25)},
        {"-0", HostValue::numberWithDouble(-0.0)},
        {"1e300", HostValue::numberWithDouble(1e300)},
        {"null", HostValue::null()},
        {"''", text("")},
        {"'h\\u00e9llo \\u{1F600} \\u20ac'", text("h\xC3\xA9llo \xF0\x9F\x98\x80 \xE2\x82\xAC")},
        {"[1, 'a', [true], null]", HostValue::array({integer(1), text("a"), HostValue::array({HostValue::numberWithBool(true)}), HostValue::null()})},
        {"[null]", HostValue::array({HostValue::null()})},
        {"({a: 1, b: {c: [2.5]}})", dictionaryOf({{text("a"), integer(1)}, {text("b"), dictionaryOf({{text("c"), HostValue::array({HostValue::numberWithDouble(2.5)})}})}})},
        {"({'\\u00fc': 'x'})", dictionaryOf({{text("\xC3\xBC"), text("x")}})},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.script);
        EXPECT_EQ(signature(realm.evaluateToHost(row.script)), signature(row.host));
        EXPECT_EQ(describeHost(row.host), describeScript(row.script));
    }
}

TEST_F(ConverterTest, ScriptValuesThatBecomeOtherHostValues)
{
    const struct {
        const char* script;
        HostValue host;
    } rows[] = {
        {"undefined", HostValue::null()},
        {"Symbol('s')", HostValue::null()},
        {"10n", HostValue::null()},
        {"[1, , 3]", HostValue::array({integer(1), HostValue::null(), integer(3)})},
        {"[]", HostValue::array()},
        {"({})", HostValue::null()},
        {"new Date(0)", HostValue::null()},
        {"(function f() {})", HostValue::null()},
        {"Math.sqrt(36)", integer(6)},
        {"'a\\0b'", text("a")},
        {"({0: 'a', x: 1, 4294967295: 2})", dictionaryOf({{text("0"), text("a")}, {text("x"), integer(1)}, {text("4294967295"), integer(2)}})},
        {"({get x() { throw new Error('no'); }, y: 2})", dictionaryOf({{text("x"), HostValue::null()}, {text("y"), integer(2)}})},
        {"var o = {n: 1}; o.self = o; o", dictionaryOf({{text("n"), integer(1)}, {text("self"), HostValue::null()}})},
        {"var a = [1]; a.push(a); a", HostValue::array({integer(1), HostValue::null()})},
        // Shared but not cyclic: both places convert.
        {"var s = [5]; [s, s]", HostValue::array({HostValue::array({integer(5)}), HostValue::array({integer(5)})})},
        {"var r = Proxy.revocable({}, {}); r.revoke(); r.proxy", HostValue::null()},
        {"var a = []; a.length = 4294967295; a", HostValue::null()},
        {"var a = []; a.length = 3; a", HostValue::array({HostValue::null(), HostValue::null(), HostValue::null()})},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.script);
        EXPECT_EQ(signature(realm.evaluateToHost(row.script)), signature(row.host));
        EXPECT_FALSE(JS_IsExceptionPending(realm.cx));
    }
    const HostValue nan = realm.evaluateToHost("NaN");
    EXPECT_STREQ(nan.objCType(), "d");
    EXPECT_TRUE(std::isnan(nan.doubleValue()));
}

TEST_F(ConverterTest, AConversionReadsABoundedNumberOfElements)
{
    // Three arrays of 2^20 holes share the budget of 2^21 elements: the third is not read.
    const HostValue value = realm.evaluateToHost("var inner = new Array(1 << 20); [inner, inner, inner]");
    ASSERT_TRUE(value.isArray());
    ASSERT_EQ(value.count(), 3u);
    EXPECT_EQ(value.objectAtIndex(0).count(), 1u << 20);
    EXPECT_TRUE(value.objectAtIndex(1).isNull());
    EXPECT_TRUE(value.objectAtIndex(2).isNull());

    // Deep nesting ends at the depth bound, not on the C stack.
    HostValue deep = realm.evaluateToHost("var o = {}, p = o; for (var i = 0; i < 100000; ++i) { p.n = {}; p = p.n; } o");
    size_t depth = 0;
    while (deep.isDictionary()) {
        deep = deep.objectForKey(text("n"));
        ++depth;
    }
    EXPECT_EQ(depth, ScriptValueConverter::maximumDepth);
}

TEST_F(ConverterTest, HostValuesThatBecomeOtherScriptValues)
{
    HostValue selfContaining = HostValue::array({integer(1)});
    selfContaining.addObject(selfContaining);
    const struct {
        HostValue host;
        const char* script;
    } rows[] = {
        {HostValue(), "undefined"},
        {HostValue::notANumber(), "NaN"},
        {HostValue::numberWithDouble(std::nan("")), "NaN"},
        {HostValue::numberWithFloat(0.5f), "0.5"},
        {HostValue::numberWithLongLong((int64_t(1) << 32) + 5), "5"},
        {HostValue::array(), "'(\\n)'"},
        {HostValue::data(NSData::dataWithString("ab")), "'<6162>'"},
        {text("a\0b"), "'a'"},
        {dictionaryOf({{integer(5), text("five")}}), "({5: 'five'})"},
        {dictionaryOf({{HostValue::array({text("k")}), integer(1)}}), "({'(\\n    k\\n)': 1})"},
        {selfContaining, "[1, null]"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(describeHost(row.host), describeScript(row.script)) << row.script;
    selfContaining.removeAllObjects();
}

TEST_F(ConverterTest, HostTextThatIsNotUTF8GivesNullAndFailure)
{
    for (const char* bytes : {"\xFF", "ok\xC0\xAF", "\xED\xA0\x80"}) {
        EXPECT_EQ(describeHost(text(bytes), false), "null");
        EXPECT_EQ(describeHost(HostValue::array({text(bytes)}), false), "[null]");
        EXPECT_EQ(describeHost(dictionaryOf({{text(bytes), integer(1)}}), false), "{}");
    }
}

TEST_F(ConverterTest, ObjectsForTheEngineGetOwnDataProperties)
{
    JS::RootedValue ignored(realm.cx);
    ASSERT_TRUE(realm.evaluate(R"(
        var seen = [];
        Object.defineProperty(Object.prototype, 'secret', {set(v) { seen.push(v); }, configurable: true});
        Object.defineProperty(Array.prototype, '0', {set(v) { seen.push(v); }, configurable: true});
        0)", &ignored));
    const HostValue host = dictionaryOf({{text("secret"), text("host data")}, {text("__proto__"), text("a key")},
        {text("list"), HostValue::array({text("element")})}});
    JS::RootedValue value(realm.cx);
    ASSERT_TRUE(ScriptValueConverter::convertNSObjectToJSVal(host, &value, realm.cx));
    JS::RootedObject global(realm.cx, realm.global->object());
    ASSERT_TRUE(JS_SetProperty(realm.cx, global, "converted", value));
    EXPECT_EQ(realm.evaluateToHost("seen.length + ' ' + converted.secret + ' ' + Object.getPrototypeOf(converted).hasOwnProperty('hasOwnProperty')"
        " + ' ' + converted.hasOwnProperty('__proto__') + ' ' + converted.list[0]").UTF8String(),
        "0 host data true true element");
}

TEST_F(ConverterTest, ScriptValuesToVariants)
{
    const struct {
        const char* script;
        NPVariantType type;
        bool answer;
        const char* text;
    } rows[] = {
        {"true", NPVariantType_Bool, true, "1"},
        {"7", NPVariantType_Int32, true, "7"},
        {"Math.sqrt(36)", NPVariantType_Int32, true, "6"},
        {"0.5", NPVariantType_Double, true, "0.5"},
        {"null", NPVariantType_Null, true, ""},
        {"undefined", NPVariantType_Void, false, ""},
        {"Symbol()", NPVariantType_Void, false, ""},
        {"'a\\0b'", NPVariantType_String, true, "a"},
        {"''", NPVariantType_String, true, ""},
        {"'\\u00e9'", NPVariantType_String, true, "\xC3\xA9"},
        {"'\\ud800'", NPVariantType_String, true, "\xEF\xBF\xBD"},
        {"({})", NPVariantType_Object, true, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.script);
        JS::RootedValue value(realm.cx);
        ASSERT_TRUE(realm.evaluate(row.script, &value));
        NPVariant variant;
        std::memset(&variant, 0xA5, sizeof variant);
        EXPECT_EQ(ScriptValueConverter::convertJSValToNPObject(value, &variant, realm.cx), row.answer);
        EXPECT_EQ(variant.type, row.type);
        if (row.type == NPVariantType_String) {
            ASSERT_NE(variant.value.stringValue.UTF8Characters, nullptr);
            EXPECT_EQ(std::string(variant.value.stringValue.UTF8Characters, variant.value.stringValue.UTF8Length), row.text);
        } else if (row.type == NPVariantType_Int32) {
            EXPECT_EQ(std::to_string(variant.value.intValue), row.text);
        } else if (row.type == NPVariantType_Void || row.type == NPVariantType_Null) {
            EXPECT_EQ(variant.value.objectValue, nullptr) << "first word cleared";
        }
        browserTable().releasevariantvalue(&variant);
    }
}

TEST_F(ConverterTest, VariantsToScriptValues)
{
    const char bytes[] = "a\0b\xFF";
    uint64_t payloadBits = 0xFFFE000012345678ULL;
    double payload;
    std::memcpy(&payload, &payloadBits, sizeof payload);
    NPObject* pluginObject = nullptr;
    NPClass pluginClass{};
    pluginClass.structVersion = NP_CLASS_STRUCT_VERSION;
    pluginObject = browserTable().createobject(nullptr, &pluginClass);

    const struct {
        const char* what;
        NPVariant variant;
        bool answer;
        const char* description;
    } rows[] = {
        {"void", {NPVariantType_Void, {}}, true, "undefined undefined"},
        {"null", {NPVariantType_Null, {}}, true, "null"},
        {"bool byte 2", {NPVariantType_Bool, {.boolValue = 2}}, true, "boolean true"},
        {"int", {NPVariantType_Int32, {.intValue = -5}}, true, "number -5"},
        {"NaN payload", {NPVariantType_Double, {.doubleValue = payload}}, true, "number NaN"},
        {"embedded NUL", {NPVariantType_String, {.stringValue = {bytes, 3}}}, true, "\"a\\u0000b\""},
        {"not UTF-8", {NPVariantType_String, {.stringValue = {bytes, 4}}}, false, "null"},
        {"NULL with a length", {NPVariantType_String, {.stringValue = {nullptr, 5}}}, false, "null"},
        {"NULL without a length", {NPVariantType_String, {.stringValue = {nullptr, 0}}}, true, "\"\""},
        // Refused before a byte is read: the buffer is four bytes long.
        {"past the engine's limit", {NPVariantType_String, {.stringValue = {bytes, 0x7FFFFFFF}}}, false, "null"},
        {"plug-in object", {NPVariantType_Object, {.objectValue = pluginObject}}, false, "null"},
        {"NULL object", {NPVariantType_Object, {.objectValue = nullptr}}, false, "null"},
        {"unknown type", {99, {}}, false, "null"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        JS::RootedValue value(realm.cx);
        EXPECT_EQ(ScriptValueConverter::convertNPObjectToJSVal(&row.variant, &value, realm.cx), row.answer);
        EXPECT_FALSE(value.isObject());
        EXPECT_EQ(describe(value), row.description);
    }
    JS::RootedValue value(realm.cx);
    EXPECT_FALSE(ScriptValueConverter::convertNPObjectToJSVal(nullptr, &value, realm.cx));
    browserTable().releaseobject(pluginObject);
}

// Wraps a fresh script object that nothing else references.
NPVariant wrapFreshObject(TestRealm& realm, const char* tag)
{
    JS::RootedValue value(realm.cx);
    EXPECT_TRUE(realm.evaluate(std::string("({tag: '") + tag + "'})", &value));
    NPVariant variant;
    EXPECT_TRUE(ScriptValueConverter::convertJSValToNPObject(value, &variant, realm.cx));
    return variant;
}

TEST_F(ConverterTest, BridgeObjectsKeepTheirObjectAliveAndMovable)
{
    NPVariant variant = wrapFreshObject(realm, "kept");
    ASSERT_EQ(variant.type, NPVariantType_Object);
    EXPECT_EQ(realm.global->bridgeObjectCount(), 1u);
    collectEverything(realm.cx);
    JS::RootedValue back(realm.cx);
    ASSERT_TRUE(ScriptValueConverter::convertNPObjectToJSVal(&variant, &back, realm.cx));
    EXPECT_EQ(describe(back), "{tag:\"kept\"}");
    browserTable().releasevariantvalue(&variant);
    EXPECT_EQ(realm.global->bridgeObjectCount(), 0u);
}

TEST_F(ConverterTest, BridgeObjectsOfAnotherGlobalOrATornDownOneAreNeverUsed)
{
    NPVariant mine = wrapFreshObject(realm, "mine");
    realm.entry.reset();
    TestRealm other;
    NPVariant foreign = wrapFreshObject(other, "theirs");
    JS::RootedValue value(other.cx);
    EXPECT_FALSE(ScriptValueConverter::convertNPObjectToJSVal(&mine, &value, other.cx));
    EXPECT_TRUE(value.isNull());

    // Torn down: the record wraps nothing and is no object, yet it can still be released.
    other.global->teardown();
    other.entry.reset();
    realm.entry = std::make_unique<ScriptGlobal::Entry>(*realm.global);
    EXPECT_EQ(foreign.value.objectValue->jsObject, nullptr);
    EXPECT_TRUE(ScriptValueConverter::convertNPObjectToJSVal(&foreign, &value, realm.cx)) << "it wraps nothing now";
    EXPECT_TRUE(value.isNull());
    realm.global->teardown();
    EXPECT_EQ(mine.value.objectValue->jsObject, nullptr);
    browserTable().releasevariantvalue(&mine);
    browserTable().releasevariantvalue(&foreign);
}

TEST_F(ConverterTest, ADetachedBridgeObjectStandsForNull)
{
    NPVariant variant = wrapFreshObject(realm, "gone");
    BridgeObject::fromNPObject(variant.value.objectValue)->detach();
    realm.global->forget(BridgeObject::fromNPObject(variant.value.objectValue));
    JS::RootedValue value(realm.cx);
    EXPECT_TRUE(ScriptValueConverter::convertNPObjectToJSVal(&variant, &value, realm.cx));
    EXPECT_TRUE(value.isNull());
    browserTable().releasevariantvalue(&variant);
}

TEST_F(ConverterTest, AnObjectOfAnotherGlobalIsNeverWrapped)
{
    JS::PersistentRootedValue theirs(realm.cx);
    ASSERT_TRUE(realm.evaluate("({secret: 1})", &theirs));
    realm.entry.reset();
    TestRealm other;
    NPVariant variant;
    std::memset(&variant, 0xA5, sizeof variant);
    EXPECT_FALSE(ScriptValueConverter::convertJSValToNPObject(theirs, &variant, other.cx));
    EXPECT_EQ(variant.type, NPVariantType_Void);
    EXPECT_EQ(variant.value.objectValue, nullptr) << "never an Object variant holding NULL";
    EXPECT_TRUE(other.global->wrap(JS::RootedObject(other.cx, &theirs.toObject())) == nullptr);
    EXPECT_TRUE(ScriptValueConverter::convertJSValToNSObject(theirs, other.cx).isNull()) << "not read either";
    EXPECT_EQ(other.global->bridgeObjectCount(), 0u);
}

TEST_F(ConverterTest, WrappingOutsideEveryRealmFails)
{
    JS::RootedValue value(realm.cx);
    ASSERT_TRUE(realm.evaluate("({})", &value));
    realm.global->teardown();
    NPVariant variant;
    EXPECT_FALSE(ScriptValueConverter::convertJSValToNPObject(value, &variant, realm.cx));
    EXPECT_EQ(variant.type, NPVariantType_Void);
}

} // namespace
