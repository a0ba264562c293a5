/*
 * Runs scripts that use names the global does not have and checks which calls reach the client and
 * what the script gets back. A test builds a TestRealm, which records each call that arrives in
 * realm.calls and then asks onCall for the answer, or answers nil when onCall is not set. Scripts
 * that say window or top need nameTheWindow first. evaluateToHost clears an exception and answers
 * nil, so scripts whose error matters catch it themselves and return its name.
 */
#include "ScriptTestRealm.h"

#include "script/MissingFunctionCatchAll.h"

#include <stdexcept>

namespace {

// The window names come with the scripting view; a bare realm gives itself the two that matter.
void nameTheWindow(TestRealm& realm)
{
    JS::RootedValue ignored(realm.cx);
    // ASSERT_TRUE returns from this helper only: a failure here is recorded, but the calling test
    // carries on.
    ASSERT_TRUE(realm.evaluate("var window = this, top = this; 0", &ignored));
}

TEST(CatchAll, MissingFunctionsOfTheWindowReachTheClient)
{
    const struct {
        const char* script;
        const char* name;
        // The expected text is the description of the argument array, one element to a line. In
        // the 'sp ace' case true becomes 1, null and undefined both become "<null>", and [2]
        // becomes a nested list indented four spaces further.
        const char* arguments;
    } cases[] = {
        {"this.missing(1, 'a')", "missing", "(\n    1,\n    a\n)"},
        {"window.missing()", "missing", "(\n)"},
        {"top['sp ace'](true, null, undefined, [2])", "sp ace", "(\n    1,\n    \"<null>\",\n    \"<null>\",\n        (\n        2\n    )\n)"},
        {"this[7](0.5)", "7", "(\n    0.5\n)"},
        // A stub kept in a variable still reaches the client when called later.
        {"var f = window.later; f('x')", "later", "(\n    x\n)"},
        {"__noSuchMethod__('direct', [3])", "direct", "(\n    3\n)"},
        // Arguments that are no array arrive as an empty array.
        {"__noSuchMethod__('direct', 5)", "direct", "(\n)"},
        {"__noSuchMethod__('direct', {length: 2, 0: 'a'})", "direct", "(\n)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        // A fresh realm for each case keeps the count below at exactly one call.
        TestRealm realm;
        nameTheWindow(realm);
        const HostValue result = realm.evaluateToHost(c.script);
        EXPECT_TRUE(result.isNull()) << "undefined, as the client answered nil";
        // This must be an ASSERT, since indexing an empty calls vector below would be undefined
        // behaviour.
        ASSERT_EQ(realm.calls.size(), 1u);
        EXPECT_EQ(realm.calls[0].name.UTF8String(), c.name);
        ASSERT_TRUE(realm.calls[0].arguments.isArray());
        EXPECT_EQ(realm.calls[0].arguments.description(), c.arguments);
    }
}

// A bare missing() stays a ReferenceError; only a name looked up on an object such as window gives
// a stub. __noSuchMethod__ wants a string name and a second argument, and without them it returns
// undefined and calls nobody.
TEST(CatchAll, CallsThatNeverReachTheClient)
{
    const struct {
        const char* script;
        const char* result;
    } cases[] = {
        {"try { missing(); 'called' } catch (e) { e.name }", "ReferenceError"},
        {"String(__noSuchMethod__('one'))", "undefined"},
        {"String(__noSuchMethod__())", "undefined"},
        {"String(__noSuchMethod__(5, []))", "undefined"},
    };
    for (const auto& c : cases) {
        TestRealm realm;
        EXPECT_EQ(realm.evaluateToHost(c.script).UTF8String(), c.result) << c.script;
        EXPECT_TRUE(realm.calls.empty()) << c.script;
    }
}

// The stub is an object that acts like undefined under typeof, == and !, and only === tells them
// apart. The names then, toJSON and Symbol.iterator get no stub: a callable then, for example,
// would make promise resolution treat the window as a thenable and call it.
TEST(CatchAll, AMissingNameLooksUndefined)
{
    TestRealm realm;
    nameTheWindow(realm);
    const struct {
        const char* script;
        const char* result;
    } cases[] = {
        {"typeof window.missing", "undefined"},
        {"String(window.missing == undefined) + (window.missing == null) + !window.missing", "truetruetrue"},
        {"'' + window.missing", "undefined"},
        {"String('missing' in window)", "false"},
        {"String(Object.keys(window).indexOf('missing'))", "-1"},
        {"String(window.hasOwnProperty('window'))", "true"},
        {"typeof window.then + typeof window.toJSON + typeof window[Symbol.iterator]", "undefinedundefinedundefined"},
        {"String(window.then === undefined)", "true"},
        {"typeof window.toString", "function"},
        // A known difference from the old hook: the stub is an object.
        {"String(window.missing === undefined)", "false"},
        // The catch-all cannot be taken out of the chain.
        {"try { Object.setPrototypeOf(window, null); 'removed' } catch (e) { e.name }", "TypeError"},
        {"String(Object.getOwnPropertyNames(this).indexOf('__noSuchMethod__') >= 0 && !Object.keys(this).includes('__noSuchMethod__'))", "true"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(realm.evaluateToHost(c.script).UTF8String(), c.result) << c.script;
    // The realm is shared by all the cases, so this one check shows that reading a missing name,
    // however it is done, calls no client.
    EXPECT_TRUE(realm.calls.empty());
}

TEST(CatchAll, TheClientsAnswerIsTheCallsValue)
{
    TestRealm realm;
    nameTheWindow(realm);
    realm.onCall = [&](const HostValue& name, const HostValue&) {
        // A collection inside the call shows a missing root.
        collectEverything(realm.cx);
        HostValue answer = HostValue::dictionary();
        // The object comes first and the key second, so a call of first() is answered with
        // {called: "first"}.
        answer.setObjectForKey(name, HostValue::string("called"));
        return answer;
    };
    EXPECT_EQ(realm.evaluateToHost("var o = window.first(); o.called").UTF8String(), "first");
    EXPECT_EQ(realm.evaluateToHost("window.second().called + this.third().called").UTF8String(), "secondthird");
}

TEST(CatchAll, AClientThatThrowsOrEndsTheGlobalLeavesTheScriptRunning)
{
    TestRealm realm;
    nameTheWindow(realm);
    // The C++ exception must not unwind through the engine; the script sees undefined and runs on
    // to append ' after'.
    realm.onCall = [](const HostValue&, const HostValue&) -> HostValue { throw std::runtime_error("host failure"); };
    EXPECT_EQ(realm.evaluateToHost("typeof window.missing() + ' after'").UTF8String(), "undefined after");

    realm.onCall = [&](const HostValue&, const HostValue&) {
        // The teardown happens while the script of this global is still running. The answer of the
        // current call still arrives, but again() finds no client and gives undefined.
        realm.global->teardown();
        collectEverything(realm.cx);
        return HostValue::string("late");
    };
    EXPECT_EQ(realm.evaluateToHost("window.missing() + ' ' + typeof window.again()").UTF8String(), "late undefined");
    // The two are the call that threw and the one answered "late", because the realm records a
    // call before it runs onCall.
    EXPECT_EQ(realm.calls.size(), 2u) << "after teardown the realm names no client";
}

TEST(CatchAll, AllArgumentsOfACallShareOneElementBudget)
{
    TestRealm realm;
    nameTheWindow(realm);
    // Each argument alone is within the budget; together they are not, and the host is not made
    // to hold four copies.
    EXPECT_TRUE(realm.evaluateToHost("var big = new Array(1 << 20); window.missing(big, big, big, big)").isNull());
    ASSERT_EQ(realm.calls.size(), 1u);
    const HostValue& arguments = realm.calls[0].arguments;
    // Arguments over the budget keep their place as null, so the count stays four. The first array
    // arrives whole with 1,048,576 elements, while the third and fourth find the budget spent.
    ASSERT_EQ(arguments.count(), 4u);
    EXPECT_EQ(arguments.objectAtIndex(0).count(), 1u << 20);
    EXPECT_TRUE(arguments.objectAtIndex(2).isNull());
    EXPECT_TRUE(arguments.objectAtIndex(3).isNull());
}

TEST(CatchAll, StubsAreKnownAsStubs)
{
    TestRealm realm;
    JS::RootedValue value(realm.cx);
    ASSERT_TRUE(realm.evaluate("this.missing", &value));
    // toObject may only be used on an object value, and a stub is one even though typeof calls it
    // undefined.
    ASSERT_TRUE(value.isObject());
    EXPECT_TRUE(MissingFunctionCatchAll::isStub(&value.toObject()));
    ASSERT_TRUE(realm.evaluate("this", &value));
    EXPECT_FALSE(MissingFunctionCatchAll::isStub(&value.toObject()));
}

} // namespace
