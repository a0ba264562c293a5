// The scripting view's answers to the probe's NPRuntime calls: evaluation (the rewrite, the scope,
// typed results), invoke of defined, missing and throwing functions, the answers that always
// fail, property reads, "javascript:" URLs, and every call with the engine down, on stale or
// foreign objects, with integer identifiers and with NULL arguments.
#include "BrowserTable.h"
#include "HookedScriptingView.h"
#include "ProbeHost.h"

#include <Vantorel/Cocoa/NSRunLoop.h>

#include <gmock/gmock.h>

namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

using Attributes = ProbeHost::Attributes;

// The probe's line for the scripting call `name`, made from the test outside any plug-in call.
std::string run(ProbeHost& host, const std::string& name)
{
    host.log.clear();
    EXPECT_EQ(host.log.control("script " + name), 0) << name;
    const std::vector<std::string> lines = host.lines({"NPN_"});
    return lines.empty() ? "(no line)" : lines.back();
}

// Attributes of one call each: <name>-op, -on, -id, -args, -script and so on.
struct Call {
    std::string name;
    Attributes attributes;
};

Attributes attributesOf(const std::vector<Call>& calls)
{
    Attributes all;
    for (const Call& call : calls) {
        for (const auto& [key, value] : call.attributes)
            all.emplace_back(call.name + "-" + key, value);
    }
    return all;
}

Attributes evaluation(const std::string& script)
{
    return {{"op", "evaluate"}, {"script", script}};
}

class ScriptingAnswers : public testing::Test {
protected:
    std::shared_ptr<HookedScriptingView> start(const std::vector<Call>& calls, Attributes more = {})
    {
        Attributes attributes = attributesOf(calls);
        attributes.insert(attributes.end(), more.begin(), more.end());
        view = host.makeView<HookedScriptingView>(attributes);
        EXPECT_TRUE(view->start());
        return view;
    }

    ProbeHost host;
    std::shared_ptr<HookedScriptingView> view;
};

TEST_F(ScriptingAnswers, EvaluationGivesTypedResults)
{
    const struct {
        const char* script;
        const char* line;
    } cases[] = {
        {"1+2", "-> true result=int32:3"},
        {"Math.sqrt(36)", "-> true result=int32:6"},
        {"1.5", "-> true result=double:1.5"},
        {"true", "-> true result=bool:true"},
        {"null", "-> true result=null"},
        {"undefined", "-> true result=void"},
        {"'h\\xC3\\xA9'", "-> true result=string:\"h\\xC3\\xA9\""},
        {"document", "-> true result=object:host"},
        {"window.missing", "-> true result=void"},
        {"(", "-> false result=void"},
        {"throw 1", "-> false result=void"},
        {"'\\xFF'", "-> false result=void"},
    };
    std::vector<Call> calls;
    for (size_t i = 0; i < std::size(cases); ++i)
        calls.push_back({"e" + std::to_string(i), evaluation(cases[i].script)});
    start(calls);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(run(host, calls[i].name), "NPN_Evaluate(" + calls[i].name + ") " + cases[i].line) << cases[i].script;
    EXPECT_THAT(view->heard, IsEmpty()) << "reading a missing name calls nothing";
}

TEST_F(ScriptingAnswers, TheScriptRewriteCallsMissingFunctionsThroughTheWindow)
{
    const struct {
        const char* script;
        const char* heard;
        const char* line;
    } cases[] = {
        {"try { __flash__toXML(f(1)) } catch (e) { 'caught' }", "f(1i)", "-> true result=int32:7"},
        // Only the insertion: the prefix inside stays as written.
        {"try { __flash__toXML(g('javascript:x')) } catch (e) { 'caught' }", "g(javascript:x)", "-> true result=int32:7"},
        {"javascript:h(2)", "h(2i)", "-> true result=int32:7"},
        {"1; javascript:k()", "k()", "-> true result=int32:7"},
        // Without either, a missing function is a ReferenceError, and so are bytes that are not
        // UTF-8: they are not rewritten.
        {"m()", nullptr, "-> false result=void"},
        {"javascript:n()\\xFF", nullptr, "-> false result=void"},
    };
    std::vector<Call> calls = {{"define", evaluation("function __flash__toXML(v) { return v }")}};
    for (size_t i = 0; i < std::size(cases); ++i)
        calls.push_back({"r" + std::to_string(i), evaluation(cases[i].script)});
    start(calls);
    view->answer = [](const HostValue&, const HostValue&) { return HostValue::numberWithInt(7); };
    run(host, "define");
    for (size_t i = 0; i < std::size(cases); ++i) {
        view->heard.clear();
        EXPECT_EQ(run(host, calls[i + 1].name), "NPN_Evaluate(" + calls[i + 1].name + ") " + cases[i].line)
            << cases[i].script;
        if (cases[i].heard)
            EXPECT_THAT(view->heard, ElementsAre(cases[i].heard)) << cases[i].script;
        else
            EXPECT_THAT(view->heard, IsEmpty()) << cases[i].script;
    }
}

TEST_F(ScriptingAnswers, EvaluationTakesTheBytesAndLengthThePluginGives)
{
    start({{"short", {{"op", "evaluate"}, {"script", "12;garbage("}, {"script-form", "length:2"}}},
        {"nulls", {{"op", "evaluate"}, {"script-form", "nullchars:5"}}},
        {"empty", {{"op", "evaluate"}, {"script-form", "nullchars:0"}}},
        {"noscript", {{"op", "evaluate"}, {"script-form", "nullstring"}}},
        {"noresult", {{"op", "evaluate"}, {"script", "1+2"}, {"result", "null"}}}});
    EXPECT_EQ(run(host, "short"), "NPN_Evaluate(short) -> true result=int32:12");
    EXPECT_EQ(run(host, "nulls"), "NPN_Evaluate(nulls) -> false result=void") << "NULL bytes with a length";
    EXPECT_EQ(run(host, "empty"), "NPN_Evaluate(empty) -> true result=void");
    EXPECT_EQ(run(host, "noscript"), "NPN_Evaluate(noscript) -> false result=unwritten");
    EXPECT_EQ(run(host, "noresult"), "NPN_Evaluate(noresult) -> true result=none");
}

TEST_F(ScriptingAnswers, EvaluationOnABridgeObjectUsesItAsTheScope)
{
    start({{"doc", {{"op", "get"}, {"id", "document"}, {"keep", "doc"}}},
        {"inside", {{"op", "evaluate"}, {"on", "kept:doc"}, {"script", "var mark = 5; this === document"}}},
        {"outside", evaluation("document.mark + ' ' + typeof mark")},
        {"own", {{"op", "evaluate"}, {"on", "own"}, {"script", "this === window"}}}},
        {{"scriptable", "object"}});
    run(host, "doc");
    EXPECT_EQ(run(host, "inside"), "NPN_Evaluate(inside) -> true result=bool:true");
    EXPECT_EQ(run(host, "outside"), "NPN_Evaluate(outside) -> true result=string:\"5 undefined\"");
    EXPECT_EQ(run(host, "own"), "NPN_Evaluate(own) -> true result=bool:true") << "the plug-in's object: the global";
    host.log.control("release doc");
}

TEST_F(ScriptingAnswers, InvokeCallsScriptFunctionsAndHandsMissingOnesToTheHook)
{
    const struct {
        const char* name;
        const char* args;
        const char* line;
        const char* heard;
    } cases[] = {
        {"add", "i:1 i:2", "-> true result=int32:3", nullptr},
        {"add", "s:a s:b", "-> true result=string:\"ab\"", nullptr},
        {"kind", "dbits:FFFE000012345678", "-> true result=string:\"number:NaN\"", nullptr},
        {"kind", "s:a\\x00b", "-> true result=string:\"string:3\"", nullptr},
        {"kind", "s:\\xFF", "-> true result=string:\"object:null\"", nullptr},
        {"kind", "o:window", "-> true result=string:\"object:true\"", nullptr},
        {"kind", "snull:5", "-> true result=string:\"object:null\"", nullptr},
        {"missing", "snull:5", "-> true result=string:\"answer\"", "missing(<null>)"},
        {"missing", "i:2 s:x void", "-> true result=string:\"answer\"", "missing(2i,x,<null>)"},
        {"missing", "", "-> true result=string:\"answer\"", "missing nil"},
        {"boom", "true", "-> true result=string:\"answer\"", "boom(1i)"},
        {"notfn", "", "-> true result=string:\"answer\"", "notfn nil"},
    };
    std::vector<Call> calls = {{"define", evaluation("function add(a, b) { return a + b }"
        "function kind(v) { return typeof v + ':' + (typeof v == 'string' ? v.length"
        " : typeof v == 'object' ? (v === null ? 'null' : v === window) : v) }"
        "function boom() { throw 1 } var notfn = 5")}};
    for (size_t i = 0; i < std::size(cases); ++i)
        calls.push_back({"i" + std::to_string(i), {{"id", cases[i].name}, {"args", cases[i].args}}});
    start(calls);
    view->answer = [](const HostValue&, const HostValue&) { return HostValue::string("answer"); };
    run(host, "define");
    for (size_t i = 0; i < std::size(cases); ++i) {
        view->heard.clear();
        const std::string name = calls[i + 1].name;
        EXPECT_EQ(run(host, name), "NPN_Invoke(" + name + ") " + cases[i].line) << cases[i].name;
        if (cases[i].heard)
            EXPECT_THAT(view->heard, ElementsAre(cases[i].heard)) << cases[i].name;
        else
            EXPECT_THAT(view->heard, IsEmpty()) << cases[i].name;
    }
}

TEST_F(ScriptingAnswers, InvokeOfTheHooksAnswersAndWithoutAResult)
{
    start({{"nil", {{"id", "missing"}}}, {"number", {{"id", "missing"}}},
        {"noresult", {{"id", "missing"}, {"result", "null"}}}});
    view->answer = [](const HostValue&, const HostValue&) { return HostValue(); };
    EXPECT_EQ(run(host, "nil"), "NPN_Invoke(nil) -> true result=void");
    view->answer = [](const HostValue&, const HostValue&) { return HostValue::numberWithDouble(0.5); };
    EXPECT_EQ(run(host, "number"), "NPN_Invoke(number) -> true result=double:0.5");
    EXPECT_EQ(run(host, "noresult"), "NPN_Invoke(noresult) -> true result=none");
    EXPECT_EQ(view->heard.size(), 3u);
}

TEST_F(ScriptingAnswers, InvokeOnThePluginsObjectCallsItsClassInsideTheGate)
{
    start({{"echo", {{"on", "own"}, {"id", "echo"}, {"args", "i:4 s:x"}}},
        {"fails", {{"on", "own"}, {"id", "fail"}}},
        {"stops", {{"on", "own"}, {"id", "calls"}}}},
        {{"scriptable", "object"}, {"object-calls", "useragent"}});
    EXPECT_EQ(run(host, "echo"), "NPN_Invoke(echo) -> true result=int32:4");
    EXPECT_THAT(host.log.lines(), testing::Contains("object.invoke path= name=\"echo\" args=int32:4,string:\"x\""));
    EXPECT_EQ(run(host, "fails"), "NPN_Invoke(fails) -> false result=unwritten");
    // A stop asked for inside the plug-in's invoke waits until it has returned.
    host.onUserAgent = [](QZNetscapePluginView& stopping) { stopping.stop(); };
    run(host, "stops");
    const std::vector<std::string> lines = host.lines({"object.invoke calls", "NPP_Destroy", "NPN_Invoke"});
    EXPECT_THAT(lines, ElementsAre("object.invoke calls -> true void", testing::StartsWith("NPP_Destroy"),
        "NPN_Invoke(stops) -> true result=void"));
    EXPECT_FALSE(view->isStarted());
}

TEST_F(ScriptingAnswers, InvokeOnAClassWithoutInvokeFails)
{
    start({{"call", {{"on", "own"}, {"id", "echo"}}}}, {{"scriptable", "object"}, {"scriptable-ops", "hasMethod"}});
    EXPECT_EQ(run(host, "call"), "NPN_Invoke(call) -> false result=void");
}

TEST_F(ScriptingAnswers, TheAnswersThatAlwaysFail)
{
    start({{"define", evaluation("function f() { return 1 } var p = 2")},
        {"default", {{"op", "invokedefault"}, {"args", "i:1"}}},
        {"set", {{"op", "set"}, {"id", "p"}, {"args", "i:3"}}},
        {"remove", {{"op", "remove"}, {"id", "p"}}},
        {"hasmethod", {{"op", "hasmethod"}, {"id", "f"}}},
        {"check", evaluation("p")}});
    run(host, "define");
    EXPECT_EQ(run(host, "default"), "NPN_InvokeDefault(default) -> false result=unwritten");
    EXPECT_EQ(run(host, "set"), "NPN_SetProperty(set) -> false");
    EXPECT_EQ(run(host, "remove"), "NPN_RemoveProperty(remove) -> false");
    EXPECT_EQ(run(host, "hasmethod"), "NPN_HasMethod(hasmethod) -> false") << "even for a defined function";
    EXPECT_EQ(run(host, "check"), "NPN_Evaluate(check) -> true result=int32:2");
}

TEST_F(ScriptingAnswers, PropertyReadsAndTests)
{
    const struct {
        Attributes attributes;
        const char* line;
    } cases[] = {
        {{{"op", "get"}, {"id", "document"}}, "NPN_GetProperty(c0) -> true result=object:host"},
        {{{"op", "get"}, {"id", "missing"}}, "NPN_GetProperty(c1) -> true result=void"},
        {{{"op", "get"}, {"id", "int:0"}}, "NPN_GetProperty(c2) -> false result=void"},
        {{{"op", "get"}, {"id", "document"}, {"result", "null"}}, "NPN_GetProperty(c3) -> false result=none"},
        {{{"op", "get"}, {"id", "num"}, {"on", "own"}}, "NPN_GetProperty(c4) -> false result=void"},
        {{{"op", "get"}, {"id", "h\\xC3\\xA9"}}, "NPN_GetProperty(c5) -> true result=int32:1"},
        {{{"op", "hasproperty"}, {"id", "document"}}, "NPN_HasProperty(c6) -> true"},
        {{{"op", "hasproperty"}, {"id", "missing"}}, "NPN_HasProperty(c7) -> false"},
        {{{"op", "hasproperty"}, {"id", "int:0"}}, "NPN_HasProperty(c8) -> false"},
        {{{"op", "hasproperty"}, {"id", "num"}, {"on", "own"}}, "NPN_HasProperty(c9) -> false"},
        {{{"op", "invoke"}, {"id", "int:0"}}, "NPN_Invoke(c10) -> false result=void"},
        {{{"op", "get"}, {"id", "document"}, {"on", "element"}}, "NPN_GetProperty(c11) -> true result=object:host"},
        {{{"op", "invoke"}, {"id", "add"}, {"args", "nullargs:2"}}, "NPN_Invoke(c12) -> false result=void"},
        {{{"op", "invoke"}, {"id", "echo"}, {"on", "own"}, {"args", "nullargs:2"}}, "NPN_Invoke(c13) -> false result=void"},
    };
    std::vector<Call> calls = {{"define", evaluation("var h\\xC3\\xA9 = 1; function add(a, b) { return a + b }")}};
    for (size_t i = 0; i < std::size(cases); ++i)
        calls.push_back({"c" + std::to_string(i), cases[i].attributes});
    start(calls, {{"scriptable", "object"}});
    run(host, "define");
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(run(host, calls[i + 1].name), cases[i].line);
    EXPECT_THAT(view->heard, IsEmpty());
}

// Every answer that needs the engine, made from inside NPP_Destroy (after willStop) on the window
// object the probe kept: no engine is built, nothing is answered.
TEST_F(ScriptingAnswers, WithTheEngineDownEveryAnswerFails)
{
    const std::string on = "kept:w";
    start({{"keep", {{"op", "get"}, {"id", "window"}, {"keep", "w"}}},
        {"evaluate", {{"op", "evaluate"}, {"on", on}, {"script", "1"}}},
        {"invoke", {{"on", on}, {"id", "missing"}}},
        {"get", {{"op", "get"}, {"on", on}, {"id", "document"}}},
        {"has", {{"op", "hasproperty"}, {"on", on}, {"id", "document"}}},
        {"url", {{"form", "getnotify"}, {"url", "javascript:missing()"}}}},
        {{"new-calls", "script:keep"},
            {"destroy-calls", "script:evaluate script:invoke script:get script:has request:url release:w"}});
    host.log.clear();
    view->stop();
    EXPECT_THAT(host.lines({"NPN_"}), ElementsAre("NPN_Evaluate(evaluate) -> false result=void",
        "NPN_Invoke(invoke) -> false result=unwritten", "NPN_GetProperty(get) -> false result=void",
        "NPN_HasProperty(has) -> false", "NPN_GetURLNotify(url) -> 0"));
    EXPECT_FALSE(view->hasGlobalObject());
    EXPECT_THAT(view->heard, IsEmpty());
}

// The window object of another view, and one kept from this view's previous engine, are refused.
TEST_F(ScriptingAnswers, ForeignAndStaleBridgeObjectsAreRefused)
{
    const std::vector<Call> calls = {{"keep", {{"op", "get"}, {"id", "window"}, {"keep", "first"}}},
        {"invoke", {{"on", "kept:first"}, {"id", "f"}}},
        {"evaluate", {{"op", "evaluate"}, {"on", "kept:first"}, {"script", "1"}}},
        {"get", {{"op", "get"}, {"on", "kept:first"}, {"id", "document"}}},
        {"has", {{"op", "hasproperty"}, {"on", "kept:first"}, {"id", "document"}}}};
    start(calls, {{"probe-id", "one"}});
    run(host, "keep");
    auto other = host.makeView<HookedScriptingView>(attributesOf(calls), false);
    ASSERT_TRUE(other->start());
    EXPECT_EQ(run(host, "invoke"), "NPN_Invoke(invoke) -> false result=void");
    EXPECT_EQ(run(host, "evaluate"), "NPN_Evaluate(evaluate) -> false result=void") << "another view's window";
    EXPECT_EQ(run(host, "get"), "NPN_GetProperty(get) -> false result=void");
    EXPECT_EQ(run(host, "has"), "NPN_HasProperty(has) -> false");
    other->stop();
    view->stop();
    ASSERT_TRUE(view->start());
    // The previous engine's window wraps nothing now: it scripts nothing, and evaluates on the
    // global like any object that is not a script object.
    EXPECT_EQ(run(host, "invoke"), "NPN_Invoke(invoke) -> false result=void");
    EXPECT_EQ(run(host, "evaluate"), "NPN_Evaluate(evaluate) -> true result=int32:1");
    EXPECT_EQ(run(host, "get"), "NPN_GetProperty(get) -> false result=void");
    EXPECT_EQ(run(host, "has"), "NPN_HasProperty(has) -> false");
    EXPECT_THAT(view->heard, IsEmpty());
    EXPECT_THAT(other->heard, IsEmpty());
    host.log.control("release first");
}

// "javascript:" URLs are evaluated whole on the global and answer 0: no stream, no notification,
// no delegate. Other URLs go to the plug-in view's loading.
TEST_F(ScriptingAnswers, JavascriptURLs)
{
    const struct {
        const char* form;
        const char* url;
        const char* heard;
    } cases[] = {
        {"get", "javascript:f(2)", "f(2i)"},
        {"getnotify", "javascript:f(3)", "f(3i)"},
        {"post", "javascript:f(4)", "f(4i)"},
        {"postnotify", "javascript:f(5)", "f(5i)"},
        {"get", "javascript:(", nullptr},
        {"getnotify", "javascript:window.g('a')", "g(a)"},
    };
    std::vector<Call> calls;
    std::string words;
    for (size_t i = 0; i < std::size(cases); ++i) {
        calls.push_back({"u" + std::to_string(i),
            {{"form", cases[i].form}, {"url", cases[i].url}, {"buf", "x"}, {"notify", "1234"}}});
        words += " request:u" + std::to_string(i);
    }
    int asked = 0;
    host.delegate.netscapeViewShouldLoadRequestOnTarget = [&](QZNetscapePluginView&, const auto&, long) {
        ++asked;
        return 1L;
    };
    start(calls, {{"new-calls", words}});
    NSRunLoop::currentRunLoop().runUntilDate(NSDate::dateWithTimeIntervalSinceNow(0.05));
    std::vector<std::string> heard;
    for (const auto& c : cases) {
        if (c.heard)
            heard.push_back(c.heard);
    }
    EXPECT_EQ(view->heard, heard);
    EXPECT_EQ(asked, 0);
    for (const std::string& line : host.lines({"NPN_GetURL", "NPN_PostURL"}))
        EXPECT_THAT(line, testing::EndsWith("-> 0"));
    EXPECT_EQ(host.count("NPP_NewStream"), 0u);
    EXPECT_EQ(host.count("NPP_URLNotify"), 0u);
}

// Anything else is the plug-in view's: another case, the bare prefix, and no URL at all (which
// the plug-in view refuses, and which must not be measured as a C string first).
TEST_F(ScriptingAnswers, OtherURLsLoadAsTheyWouldInAPlainView)
{
    std::vector<std::string> asked;
    host.delegate.netscapeViewShouldLoadRequestOnTarget = [&](QZNetscapePluginView&, const auto& request, long) {
        asked.push_back(request->URL()->absoluteString());
        return 0L;
    };
    const Attributes attributes = {{"upper-url", "JavaScript:f()"}, {"bare-url", "javascript:"},
        {"new-calls", "request:upper request:bare request:none"}};
    start({}, attributes);
    const std::vector<std::string> scripting = host.lines({"NPN_GetURL"});
    auto plain = host.makeView(attributes, false);
    ASSERT_TRUE(plain->start());
    EXPECT_EQ(scripting, host.lines({"NPN_GetURL"}));
    EXPECT_EQ(scripting.size(), 3u);
    for (const std::string& line : scripting)
        EXPECT_THAT(line, testing::Not(testing::EndsWith("-> 0"))) << "refused as the plain view refuses it";
    EXPECT_EQ(asked.size() % 2, 0u) << "whatever reaches the delegate reaches it from both views";
    EXPECT_THAT(view->heard, IsEmpty());
}

// The host stops the view from inside the hook that a script reached: the engine goes at once
// (no plug-in call is under way), and the answer carries nothing of it.
TEST_F(ScriptingAnswers, AHostThatStopsTheViewInsideTheHook)
{
    start({{"evaluate", evaluation("this.f()")}, {"invoke", {{"id", "f"}, {"args", "i:1"}}},
        {"viascript", {{"id", "g"}}}, {"define", evaluation("function g() { return this.f() }")}});
    run(host, "define");
    view->answer = [this](const HostValue&, const HostValue&) {
        view->stop();
        return HostValue::string("late");
    };
    EXPECT_EQ(run(host, "evaluate"), "NPN_Evaluate(evaluate) -> false result=void");
    ASSERT_TRUE(view->start());
    EXPECT_EQ(run(host, "invoke"), "NPN_Invoke(invoke) -> true result=string:\"late\"");
    ASSERT_TRUE(view->start());
    run(host, "define");
    EXPECT_EQ(run(host, "viascript"), "NPN_Invoke(viascript) -> true result=void");
    EXPECT_FALSE(view->isStarted());
}

TEST_F(ScriptingAnswers, AHostThatDropsTheViewInsideTheHook)
{
    start({{"evaluate", {{"op", "evaluate"}, {"script", "this.f()"}}}});
    std::weak_ptr<HookedScriptingView> weak = view;
    view->answer = [this](const HostValue&, const HostValue&) {
        host.window->setContentView(nullptr);
        view.reset();
        return HostValue::numberWithInt(1);
    };
    host.log.clear();
    EXPECT_EQ(host.log.control("script evaluate"), 0);
    EXPECT_TRUE(weak.expired());
    // Leaving the window stopped the view inside the hook; the browser call held it until the end.
    EXPECT_THAT(host.lines({"NPN_Evaluate", "NPP_Destroy"}), ElementsAre(testing::StartsWith("NPP_Destroy"),
        "NPN_Evaluate(evaluate) -> false result=void"));
}

TEST(ScriptingViewClass, HasNoPredefinedMethods)
{
    EXPECT_TRUE(QZScriptingPluginView::predefinedMethods().isNil());
}

} // namespace
