/*
 * Checks the shared script engine: its single context, its recovery from failed stages, the
 * separation of globals, number conversion, language limits and shutdown. Most tests reach it
 * through TestRealm, which creates a global on the shared context and enters it. EngineEnvironment
 * starts the engine before the tests and shuts it down after them. As the engine cannot be started
 * twice, the test of shutdown itself runs in a child process.
 */
#include "ScriptTestRealm.h"

#include "BrowserTable.h"

#include <cstdlib>
#include <thread>

namespace {

// One engine per test process: each test runs in a process of its own under CTest.
const auto* const engineEnvironment = ::testing::AddGlobalTestEnvironment(new EngineEnvironment);

TEST(ScriptEngine, OneContextOnTheMainThreadOnly)
{
    JSContext* cx = ScriptEngine::context();
    ASSERT_NE(cx, nullptr);
    EXPECT_EQ(ScriptEngine::context(), cx);
    EXPECT_EQ(ScriptEngine::runtime(), JS_GetRuntime(cx));
    // Both variables start out non-null, so finding null later proves that the thread wrote it.
    // The join comes before the reads and so rules out a race.
    JSContext* fromThread = cx;
    JSRuntime* runtimeFromThread = JS_GetRuntime(cx);
    std::thread([&] {
        fromThread = ScriptEngine::context();
        runtimeFromThread = ScriptEngine::runtime();
    }).join();
    EXPECT_EQ(fromThread, nullptr);
    EXPECT_EQ(runtimeFromThread, nullptr);
}

TEST(ScriptEngine, AFailedStageFailsOnceAndIsTriedAgain)
{
    for (const StageCase& c : stageCases) {
        SCOPED_TRACE(c.reason);
        EXPECT_STREQ(ScriptEngine::failureReason(c.stage), c.reason);
        // This arms a single failure, which the first realm uses up. Its global stays null and its
        // constructor then enters nothing; the second realm must succeed with no reset in between.
        ScriptEngine::failNextAttemptForTesting(c.stage);
        TestRealm failed;
        EXPECT_EQ(failed.global == nullptr, true);
        TestRealm retried;
        EXPECT_NE(retried.global, nullptr);
    }
}

TEST(ScriptEngine, GlobalsAreIsolated)
{
    TestRealm first;
    JS::RootedValue value(first.cx);
    ASSERT_TRUE(first.evaluate("var shared = 1; Object.prototype.leak = 2; Array.prototype.push = null; 0", &value));
    // Leaves the first global but keeps it alive, so both globals exist when the second is asked
    // about the changes.
    first.entry.reset();
    TestRealm second;
    EXPECT_EQ(second.evaluateToHost("typeof shared + ' ' + typeof ({}).leak + ' ' + typeof [].push").UTF8String(),
        "undefined undefined function");
}

// A double with an integral value leaves as "i" if it fits 32 bits: Math.sqrt(36) gives 6.
// 2147483648 is one above the largest int and stays "d", while -2147483648 is the smallest int and
// fits. -0 stays "d" because an int has no negative zero; the type check is what catches this,
// since -0.0 == 0.0.
TEST(ScriptEngine, IntegralResultsLeaveAsIntegers)
{
    TestRealm realm;
    const struct {
        const char* script;
        const char* objCType;
        double value;
    } cases[] = {
        {"Math.sqrt(36)", "i", 6},
        {"var x = 12; var r; for (var i = 0; i < 50; ++i) r = x * 0.5; r", "i", 6},
        {"-0", "d", -0.0},
        {"2147483648", "d", 2147483648.0},
        {"-2147483648", "i", -2147483648.0},
        {"0.5", "d", 0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const HostValue value = realm.evaluateToHost(c.script);
        EXPECT_STREQ(value.objCType(), c.objCType);
        EXPECT_EQ(value.doubleValue(), c.value);
    }
}

TEST(ScriptEngine, RunawayScriptsEndInCatchableErrors)
{
    TestRealm realm;
    EXPECT_EQ(realm.evaluateToHost("try { (function f() { return f() + 1; })(); } catch (e) { String(e) }").UTF8String(),
        "InternalError: too much recursion");
    // An uncaught one is dropped, and the realm goes on.
    JS::RootedValue value(realm.cx);
    EXPECT_FALSE(realm.evaluate("(function f() { f(); })()", &value));
    // evaluate clears the exception before it returns, so the next script starts with none
    // pending.
    EXPECT_FALSE(JS_IsExceptionPending(realm.cx));
    EXPECT_EQ(realm.evaluateToHost("1 + 1").intValue(), 2);
}

// The old syntax sits inside eval so that its SyntaxError is raised at run time, where the try can
// catch it. Written out directly, it would keep the whole script from compiling.
TEST(ScriptEngine, TheLanguageIsCurrentECMAScriptWithoutWebAssembly)
{
    TestRealm realm;
    const struct {
        const char* script;
        const char* result;
    } cases[] = {
        {"typeof WebAssembly", "undefined"},
        {"try { eval('var f = function(x) x * 2'); 'parsed' } catch (e) { e.name }", "SyntaxError"},
        {"try { eval('for each (var v in [1]) {}'); 'parsed' } catch (e) { e.name }", "SyntaxError"},
        {"[1, 2].map(x => x * 2).join()", "2,4"},
        {"`${1 + 1}`", "2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(realm.evaluateToHost(c.script).UTF8String(), c.result) << c.script;
}

TEST(ScriptEngine, ATornDownGlobalIsCollectedWhileOthersRun)
{
    TestRealm survivor;
    JS::RootedValue value(survivor.cx);
    ASSERT_TRUE(survivor.evaluate("var kept = 'still here'; 0", &value));
    for (int i = 0; i < 20; ++i) {
        TestRealm doomed;
        ASSERT_NE(doomed.global, nullptr) << i;
        // The global is left before it is torn down; the survivor stays entered through all twenty
        // rounds.
        doomed.entry.reset();
        doomed.global->teardown();
        EXPECT_FALSE(doomed.global->isLive());
    }
    collectEverything(survivor.cx);
    EXPECT_EQ(survivor.evaluateToHost("kept").UTF8String(), "still here");
}

} // namespace

namespace {

// Runs in a process of its own (the engine cannot start again once shut down): a global and a
// bridge object alive at shutdown are detached first; afterwards nothing touches the engine.
void shutDownWithALiveGlobal()
{
    {
        TestRealm realm;
        NPVariant variant;
        {
            // No stack root may outlive the context.
            JS::RootedValue value(realm.cx);
            if (!realm.evaluate("({kept: true})", &value))
                std::exit(2);
            if (!ScriptValueConverter::convertJSValToNPObject(value, &variant, realm.cx))
                std::exit(3);
        }
        // The entry is given up while the context still exists, as the realm's destructor would
        // otherwise leave the global after shutdown.
        realm.entry.reset();
        ScriptEngine::shutDown();
        if (realm.global->isLive() || variant.value.objectValue->jsObject)
            std::exit(4);
        // The bridge object outlives the engine, and its last use here is a release that must
        // manage with jsObject already null.
        browserTable().releasevariantvalue(&variant);
        if (ScriptEngine::context() || ScriptEngine::runtime())
            std::exit(5);
    }
    std::exit(0);
}

TEST(ScriptEngineDeathTest, ShutdownDetachesWhatIsStillAlive)
{
    // The threadsafe style runs the test binary anew for the child instead of only forking, so the
    // child has an engine of its own and the parent's stays up.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(shutDownWithALiveGlobal(), testing::ExitedWithCode(0), "");
}



} // namespace
