// The host's calls into the probe's scriptable object: typed arguments and results, dotted names
// walked part by part, classes without operations, plug-ins that give no object or garbage, and
// stops and drops during the call. The probe counts its objects, so every test can see that
// nothing leaked or was released twice.
#include "BrowserTable.h"
#include "HookedScriptingView.h"
#include "ProbeHost.h"

#include "host/BrowserFunctions.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>

namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::StartsWith;

// Holds one probe host and the view under test. Tests call start(), make host calls, read what the
// probe logged, and finish with countsAfterStop() to see that no object is left.
class HostCalls : public testing::Test {
protected:
    // Makes and starts a view with the given attributes, replacing any earlier one. The log is
    // cleared last, so tests see only what follows the start.
    std::shared_ptr<HookedScriptingView> start(ProbeHost::Attributes attributes = {{"scriptable", "object"}})
    {
        view = host.makeView<HookedScriptingView>(attributes);
        EXPECT_TRUE(view->start());
        host.log.clear();
        return view;
    }

    // The probe's object counts, once every object should be gone.
    std::string countsAfterStop()
    {
        // The view may be null or already stopped here, since several tests drop or stop it during
        // a call.
        if (view)
            view->stop();
        host.log.clear();
        host.log.control("objects");
        const std::vector<std::string> lines = host.lines({"objects"});
        // Keeps the end of the newest line, from "live=" on, so that a clean run compares equal to
        // "live=0". With no line the result is empty and the comparison fails.
        return lines.empty() ? "" : lines.back().substr(lines.back().find("live="));
    }

    std::vector<std::string> objectCalls() const { return host.lines({"object."}); }

    // Declared before the view, so the view is destroyed first and still has its host while it
    // goes.
    ProbeHost host;
    std::shared_ptr<HookedScriptingView> view;
};

TEST_F(HostCalls, AViewThatNeverStartedCallsNothing)
{
    // Uses makeView and not start(), so the log is not cleared, and the check below covers the
    // making of the view as well.
    view = host.makeView<HookedScriptingView>({{"scriptable", "object"}});
    EXPECT_EQ(view->createPluginScriptableObject(), nullptr);
    EXPECT_TRUE(view->invokeFunction("echo").isNil());
    EXPECT_FALSE(view->hasFunction("echo"));
    EXPECT_THAT(host.lines(), IsEmpty());
}

// No list and an empty array mean the same to the plug-in: zero arguments. In "0i" the 0 is the
// count and the i is the number's type letter.
TEST_F(HostCalls, ACallWithoutArgumentsPassesNone)
{
    start();
    EXPECT_EQ(HookedScriptingView::text(view->invokeFunction("count")), "0i");
    EXPECT_THAT(objectCalls(), Contains("object.invoke path= name=\"count\" args=none"));
    EXPECT_EQ(HookedScriptingView::text(view->invokeFunctionWithArguments("count", HostValue::array())), "0i");
    EXPECT_EQ(countsAfterStop(), "live=0");
}

// Each method is called on the top object and again through a.b, so the same answers are checked
// with objects to release along the way. An object result such as self reaches the host as null,
// whereas failures, unusable strings and unknown variants become nil.
TEST_F(HostCalls, ResultsComeBackAsHostValues)
{
    const struct {
        const char* method;
        const char* result;
    } cases[] = {
        {"void", "nil"},
        {"null", "<null>"},
        {"true", "1i"},
        {"int", "-42i"},
        {"double", "2.5d"},
        {"string", "h\xC3\xA9llo"},
        {"badstring", "nil"},
        {"nullchars", "nil"},
        {"self", "<null>"},
        {"garbage", "nil"},
        {"fail", "nil"},
        {"missing", "nil"},
    };
    start();
    for (const char* path : {"", "a.b."}) {
        for (const auto& c : cases)
            EXPECT_EQ(HookedScriptingView::text(view->invokeFunction(path + std::string(c.method))), c.result)
                << path << c.method;
    }
    const HostValue nan = view->invokeFunction("nan");
    EXPECT_TRUE(std::isnan(nan.doubleValue())) << "a NaN answer stays a number";
    const HostValue nul = view->invokeFunction("nulstring");
    // The length 3 is needed: built from the literal alone, the string would end at the zero byte
    // and hold just "a".
    EXPECT_EQ(nul.UTF8String(), std::string("a\0b", 3));
    EXPECT_EQ(countsAfterStop(), "live=0") << "the object result was released";
}

// The variant column is what the probe logged, and the echoed column is the same value after the
// way back. A bool goes out as bool:true and returns as the number 1. Arrays and dictionaries are
// sent as their description, so their echo is a string and no longer a collection.
TEST_F(HostCalls, ArgumentsReachThePluginAsVariants)
{
    HostValue dictionary = HostValue::dictionary();
    dictionary.setObjectForKey(HostValue::numberWithInt(1), HostValue::string("k"));
    const struct {
        HostValue argument;
        const char* variant;
        const char* echoed;
    } cases[] = {
        {HostValue::string("x y"), "string:\"x y\"", "x y"},
        {HostValue::numberWithBool(true), "bool:true", "1i"},
        {HostValue::numberWithInt(-3), "int32:-3", "-3i"},
        {HostValue::numberWithDouble(0.25), "double:0.25", "0.25d"},
        {HostValue::null(), "null", "<null>"},
        {HostValue::array({HostValue::numberWithInt(1)}), "string:\"(\\n    1\\n)\"", "(\n    1\n)"},
        {dictionary, "string:\"{\\n    k = 1;\\n}\"", "{\n    k = 1;\n}"},
    };
    start();
    for (const char* name : {"echo", "a.b.echo"}) {
        for (const auto& c : cases) {
            // Without this, a line logged for an earlier case could satisfy the check below.
            host.log.clear();
            EXPECT_EQ(HookedScriptingView::text(view->invokeFunctionWithArgument(name, c.argument)), c.echoed)
                << name << " " << c.variant;
            EXPECT_THAT(objectCalls(), Contains(HasSubstr(std::string("args=") + c.variant)));
        }
    }
    host.log.clear();
    view->invokeFunctionWithArguments("echo", HostValue::array({HostValue::string("a"), HostValue::numberWithInt(2)}));
    EXPECT_THAT(objectCalls(), Contains(HasSubstr("args=string:\"a\",int32:2")));
    EXPECT_EQ(countsAfterStop(), "live=0");
}

// A nil argument cannot stand in an argument list, and a list must be an array: such calls are
// refused before the plug-in is asked for anything.
TEST_F(HostCalls, ANilArgumentOrAListThatIsNoArrayIsRefused)
{
    start();
    EXPECT_TRUE(view->invokeFunctionWithArgument("echo", HostValue()).isNil());
    EXPECT_TRUE(view->invokeFunctionWithArguments("echo", HostValue::string("a")).isNil());
    // Here it is the null object that ends the call; a nil list alone is allowed and means no
    // arguments.
    EXPECT_TRUE(view->invokeFunctionOfObjectWithArguments("echo", nullptr, HostValue()).isNil());
    EXPECT_THAT(objectCalls(), testing::Not(Contains(StartsWith("object.invoke"))));
}

// Each part before the last is checked with hasProperty and fetched with getProperty, and the last
// is checked with hasMethod and then invoked. In the log, path is the object being asked: empty
// for the top object, then a, then a.b. ElementsAre fixes the order and allows no extra call.
TEST_F(HostCalls, DottedNamesWalkPartByPart)
{
    start();
    EXPECT_EQ(view->invokeFunctionWithArguments("a.b.c", HostValue()).UTF8String(), "a.b");
    EXPECT_THAT(objectCalls(), ElementsAre("object.hasProperty path= name=\"a\" -> true",
        "object.getProperty path= name=\"a\" -> true object:probe:a", "object.hasProperty path=a name=\"b\" -> true",
        "object.getProperty path=a name=\"b\" -> true object:probe:a.b", "object.hasMethod path=a.b name=\"c\" -> true",
        "object.invoke path=a.b name=\"c\" args=none", "object.invoke c -> true string:\"a.b\""));
    EXPECT_EQ(countsAfterStop(), "live=0") << "each intermediate released once";
    // The probe logs this text when a freed object is used, so a release too many shows here even
    // if the count comes out right.
    EXPECT_THAT(host.log.lines(), testing::Not(Contains(HasSubstr("freed object"))));
}

TEST_F(HostCalls, ADottedNameWhoseStepIsNoObjectAnswersNil)
{
    const char* names[] = {
        "a.num.c",              // a number in the middle
        "text.c",               // a string in the middle, released
        "nullobject.b.c",       // true with an Object variant holding NULL
        "garbage.c",            // a variant of no known type
        "missing.c", "a..c", ".c", "a.b.missing",
    };
    start();
    for (const char* name : names)
        EXPECT_TRUE(view->invokeFunctionWithArguments(name, HostValue()).isNil()) << name;
    // The log is not cleared between names, so this single check covers every one of them.
    EXPECT_THAT(objectCalls(), testing::Not(Contains(StartsWith("object.invoke"))));
    EXPECT_EQ(countsAfterStop(), "live=0");
}

// Unlike invokeFunction, hasFunction does not split at dots. "a.b" is put to the top object as one
// method name, and the answer is false although a has a property b.
TEST_F(HostCalls, HasFunctionAsksForTheWholeName)
{
    start();
    EXPECT_TRUE(view->hasFunction("echo"));
    EXPECT_FALSE(view->hasFunction("a.b"));
    EXPECT_FALSE(view->hasFunction("missing"));
    EXPECT_THAT(objectCalls(), Contains("object.hasMethod path= name=\"a.b\" -> false"));
    EXPECT_THAT(objectCalls(), testing::Not(Contains(StartsWith("object.getProperty"))));
    EXPECT_EQ(countsAfterStop(), "live=0");
}

// Any call needs hasMethod and invoke, but hasProperty and getProperty matter only when there is a
// path to walk, so the last two cases use a.b.c.
TEST_F(HostCalls, ClassesWithoutTheirOperationsAreNotCalled)
{
    const struct {
        const char* operations;
        const char* name;
    } cases[] = {
        {"invoke", "echo"},
        {"hasMethod", "echo"},
        {"hasMethod invoke getProperty", "a.b.c"},
        {"hasMethod invoke hasProperty", "a.b.c"},
    };
    for (const auto& c : cases) {
        start({{"scriptable", "object"}, {"scriptable-ops", c.operations}});
        EXPECT_TRUE(view->invokeFunctionWithArguments(c.name, HostValue()).isNil()) << c.operations;
        EXPECT_THAT(objectCalls(), testing::Not(Contains(StartsWith("object.invoke")))) << c.operations;
        EXPECT_EQ(countsAfterStop(), "live=0") << c.operations;
    }
}

TEST_F(HostCalls, APluginThatGivesNoObject)
{
    for (const char* form : {"none", "error", "unwritten"}) {
        start({{"scriptable", form}});
        EXPECT_TRUE(view->invokeFunction("echo").isNil()) << form;
        EXPECT_FALSE(view->hasFunction("echo")) << form;
        // One request comes from invokeFunction and one from hasFunction. start() clears the log,
        // so the count begins again for each form.
        EXPECT_EQ(host.count("NPP_GetValue"), 2u) << "asked anew at every call";
        EXPECT_THAT(objectCalls(), IsEmpty());
    }
    // Drops the last view, so countsAfterStop finds none to stop and the count covers views that
    // were simply let go.
    view = nullptr;
    EXPECT_EQ(countsAfterStop(), "live=0");
}

// A stop asked for from inside NPP_GetValue (by the delegate, or by the hook of a script the
// plug-in evaluated there) takes effect when that call returns: the instance is gone, so the call
// only releases the object it got and answers nil.
TEST_F(HostCalls, AStopInsideGetValueEndsTheCall)
{
    // The first case stops the view through the delegate's user agent callback. In the second the
    // plug-in evaluates this.f(), a missing function, which comes back to the view's hook and so
    // to the answer set below.
    for (const char* calls : {"useragent", "script:ev"}) {
        SCOPED_TRACE(calls);
        start({{"scriptable", "object"}, {"getvalue-calls", calls}, {"ev-op", "evaluate"}, {"ev-script", "this.f()"}});
        host.onUserAgent = [](QZNetscapePluginView& stopping) { stopping.stop(); };
        // Set only now because start() makes the view that holds it.
        view->answer = [this](const HostValue&, const HostValue&) {
            view->stop();
            return HostValue();
        };
        EXPECT_TRUE(view->invokeFunction("a.b.c").isNil());
        EXPECT_FALSE(view->isStarted());
        const std::vector<std::string> lines = host.lines({"NPP_", "object."});
        // The ASSERT guarantees that the search below finds a line; otherwise the loop would check
        // nothing and pass.
        ASSERT_THAT(lines, Contains(StartsWith("NPP_Destroy")));
        const auto destroyed = std::find_if(lines.begin(), lines.end(), [](const auto& l) { return l.rfind("NPP_Destroy", 0) == 0; });
        // From the destroy on, only object deallocations may follow. A hasProperty line for a.b.c
        // here would mean that the walk went on after the instance was gone.
        for (auto line = destroyed; line != lines.end(); ++line)
            EXPECT_THAT(*line, testing::AnyOf(StartsWith("NPP_Destroy"), StartsWith("object.deallocate")))
                << "no call into the destroyed instance's objects";
        EXPECT_EQ(countsAfterStop(), "live=0");
    }
}

TEST_F(HostCalls, AStopInsideInvokeDropsTheAnswer)
{
    start({{"scriptable", "object"}, {"object-calls", "useragent"}});
    host.onUserAgent = [](QZNetscapePluginView& stopping) { stopping.stop(); };
    EXPECT_TRUE(view->invokeFunctionWithArguments("a.calls", HostValue::array({HostValue::string("x")})).isNil());
    EXPECT_FALSE(view->isStarted());
    // The stop is asked for in the middle of the invoke, but NPP_Destroy is logged only after the
    // probe has finished it, so the plug-in is never destroyed beneath its own running method.
    EXPECT_THAT(host.lines({"object.invoke", "NPP_Destroy"}),
        ElementsAre(StartsWith("object.invoke path=a name=\"calls\""), "object.invoke calls -> true void",
            StartsWith("NPP_Destroy")));
    EXPECT_EQ(countsAfterStop(), "live=0");
}

TEST_F(HostCalls, AHostThatDropsTheViewDuringTheCall)
{
    start({{"scriptable", "object"}, {"object-calls", "useragent"}});
    std::weak_ptr<HookedScriptingView> weak = view;
    // The fixture's pointer is reset during the call, so a raw pointer is used. It keeps nothing
    // alive, which leaves the call itself to hold the view until it returns.
    HookedScriptingView* raw = view.get();
    host.onUserAgent = [&](QZNetscapePluginView&) {
        // Taking the view out of the window and resetting the fixture's pointer gives up both
        // references held outside the call.
        host.window->setContentView(nullptr);
        view.reset();
    };
    EXPECT_TRUE(raw->invokeFunction("calls").isNil());
    EXPECT_TRUE(weak.expired()) << "the view lived until the call returned";
    EXPECT_EQ(countsAfterStop(), "live=0");
}

// An object fetched by the host can be called directly, with no new request for it and no path to
// walk.
TEST_F(HostCalls, InvokeOfAnObjectTheHostHolds)
{
    start();
    NPObject* object = view->createPluginScriptableObject();
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(view->isPluginObjectHasMethod(object, browserTable().getstringidentifier("echo")));
    EXPECT_EQ(view->invokeFunctionOfObjectWithArguments("echo", object, HostValue::array({HostValue::numberWithInt(9)}))
                  .intValue(),
        9);
    // createPluginScriptableObject hands the caller a reference, which has to be given back before
    // the objects are counted.
    browserTable().releaseobject(object);
    EXPECT_EQ(countsAfterStop(), "live=0");
}

} // namespace
