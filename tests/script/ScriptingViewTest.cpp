// The scripting view against the probe plug-in: the engine built at the first start, the window
// and its properties, the missing-function hook, the window object at every stage of an
// instance, teardown and rebuilding, and engine failures before NPP_New.
#include "BrowserTable.h"
#include <Vantorel/Cocoa/VNLException.h>
#include <Vantorel/QZScriptingPluginView.h>

#include "ProbeHost.h"
#include "ScriptTestRealm.h"
#include "ViewScripting.h"

#include "script/BridgeObject.h"

#include "host/BrowserFunctions.h"

#include <gmock/gmock.h>

namespace {

using testing::ElementsAre;

// A scripting view that records the missing functions its scripts call and answers with a hook
// of the test's.
class RecordingView : public QZScriptingPluginView {
public:
    // Construction takes two steps: the bare object goes to adopt first and is initialised second,
    // so a failed init only has to return nullptr here. The final false is the load-manually
    // argument.
    static std::shared_ptr<RecordingView> create(const NSRect& frame, const std::shared_ptr<QZNetscapePlugin>& package,
        const std::string& MIMEType, const std::vector<std::string>& keys, const std::vector<std::string>& values)
    {
        auto view = adopt(new RecordingView);
        if (!view->initWithFramePluginPackageMIMETypeAttributeKeysAttributeValuesLoadManually(frame, package, MIMEType,
                keys, values, false))
            return nullptr;
        return view;
    }

    // Records the call before running the hook, so the entry is there whatever the hook does.
    // Nothing touches a member after onCall returns, which matters because a hook may drop the
    // last outside reference to the view. With no hook set the script gets a nil answer.
    HostValue pluginDidCallFunctionWithArguments(const HostValue& name, const HostValue& arguments) override
    {
        calls.push_back({name, arguments});
        return onCall ? onCall(name, arguments) : HostValue();
    }

    // One entry for each call that reached the hook, in call order, holding the name and the
    // argument array.
    std::vector<MissingCall> calls;
    // Empty by default. The function lives inside the view, so a hook that captured the owning
    // pointer by value would keep the view alive for ever; capture by reference or use a raw
    // pointer.
    std::function<HostValue(const HostValue&, const HostValue&)> onCall;
};

// Evaluates source in the view and gives the result's description. Scripts that yield a boolean
// wrap it in String(), so that the comparison is with the text "true" and not with the way a host
// boolean describes itself.
std::string text(QZScriptingPluginView& view, const std::string& source)
{
    return evaluateIn(view, source).description();
}

// Before the first start there is neither a global nor a window object, and asking for the window
// object does not create one. Afterwards the table checks the globals: __noSuchMethod__ shows up
// in getOwnPropertyNames but not in Object.keys, so it is an own property that does not enumerate.
// URL and location are undefined because no base URL was set.
TEST(ScriptingView, TheWindowAfterTheFirstStart)
{
    ProbeHost host;
    auto view = host.makeView<RecordingView>();
    EXPECT_FALSE(view->hasGlobalObject()) << "a view that never started builds nothing";
    EXPECT_EQ(view->windowScriptObject(), nullptr);
    ASSERT_TRUE(view->start());
    const struct {
        const char* script;
        const char* result;
    } cases[] = {
        {"String(window === this && top === this)", "true"},
        {"typeof document + ' ' + typeof navigator", "object object"},
        {"navigator.appName + ' ' + navigator.appVersion + ' ' + navigator.platform", "VNL 2.0 MacIntel"},
        {"navigator.userAgent", "ProbeHost/1.0"},
        {"String(navigator.cookieEnabled === true)", "true"},
        {"Object.keys(this).join()", "window,top,document,navigator,location"},
        {"String(Object.getOwnPropertyNames(this).includes('__noSuchMethod__'))", "true"},
        {"typeof document.URL + ' ' + typeof window.location", "undefined undefined"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text(*view, c.script), c.result) << c.script;
}

// The base URL is set before each start and differs between the two, so the second expectation
// fails if a restart keeps the document object or the URL of the first run.
TEST(ScriptingView, DocumentURLAndLocationAreTheBaseURLAtEveryStart)
{
    ProbeHost host;
    auto view = host.makeView<RecordingView>();
    view->setBaseURL(NSURL::URLWithString("http://example.com/movies/"));
    ASSERT_TRUE(view->start());
    EXPECT_EQ(text(*view, "document.URL + ' ' + window.location"), "http://example.com/movies/ http://example.com/movies/");
    view->stop();
    view->setBaseURL(NSURL::URLWithString("file:///tmp/other/"));
    ASSERT_TRUE(view->start());
    EXPECT_EQ(text(*view, "document.URL"), "file:///tmp/other/");
}

// Only a call through an object, such as this.missing() or top.other(), gets to the hook. A bare
// missing() fails at the name lookup, evaluates to nil and leaves no record, which is why two
// calls are expected after three scripts. The arguments arrive as one array: the number 1 as an
// int, and a count of 0 for a call without arguments.
TEST(ScriptingView, MissingFunctionsReachTheViewsHook)
{
    ProbeHost host;
    auto view = host.makeView<RecordingView>();
    ASSERT_TRUE(view->start());
    view->onCall = [](const HostValue& name, const HostValue&) { return HostValue::string("answer to " + name.UTF8String()); };
    EXPECT_EQ(text(*view, "this.missing(1, 'a')"), "answer to missing");
    EXPECT_EQ(text(*view, "top.other()"), "answer to other");
    EXPECT_TRUE(evaluateIn(*view, "missing()").isNil()) << "a ReferenceError";
    ASSERT_EQ(view->calls.size(), 2u);
    EXPECT_EQ(view->calls[0].name.UTF8String(), "missing");
    EXPECT_EQ(view->calls[0].arguments.description(), "(\n    1,\n    a\n)");
    EXPECT_STREQ(view->calls[0].arguments.objectAtIndex(0).objCType(), "i");
    EXPECT_EQ(view->calls[1].arguments.count(), 0u);
}

// The hook removes the view from the window and resets the test's pointer, the two owners outside
// the call. The view must live until the hook has returned and be gone once the call is over.
TEST(ScriptingView, AHookThatDropsTheViewEndsTheCallQuietly)
{
    ProbeHost host;
    auto view = host.makeView<RecordingView>();
    ASSERT_TRUE(view->start());
    std::weak_ptr<RecordingView> weak = view;
    RecordingView* raw = view.get();
    raw->onCall = [&](const HostValue&, const HostValue&) {
        host.window->setContentView(nullptr);
        view.reset();
        EXPECT_FALSE(weak.expired()) << "the hook holds the view for its call";
        return HostValue::string("late");
    };
    // Context and global are fetched up front, since the view pointer is empty and raw may dangle
    // once the call has run.
    JSContext* cx = raw->context();
    JS::RootedObject global(cx, raw->globalObject());
    {
        // The inner scope leaves the script global and unroots the result before the test checks
        // that the view has gone.
        const ScriptGlobal::Entry entry(*raw->scriptGlobal());
        JS::RootedValue result(cx);
        EXPECT_TRUE(JS_CallFunctionName(cx, global, "missing", JS::HandleValueArray::empty(), &result));
    }
    EXPECT_TRUE(weak.expired());
}

// A restart must not carry script state over: the variable kept exists in the first engine and is
// undefined in the second.
TEST(ScriptingView, StopAndStartGiveAFreshGlobal)
{
    ProbeHost host;
    auto view = host.makeView<RecordingView>();
    ASSERT_TRUE(view->start());
    EXPECT_EQ(text(*view, "var kept = 'old'; kept"), "old");
    NPObject* firstWindow = view->windowScriptObject();
    ASSERT_NE(firstWindow, nullptr);
    // This extra reference keeps the object's memory readable after stop(), so that its cleared
    // jsObject can be checked. The release at the end balances it.
    browserTable().retainobject(firstWindow);
    view->stop();
    EXPECT_FALSE(view->hasGlobalObject());
    EXPECT_EQ(firstWindow->jsObject, nullptr) << "torn down with its engine";
    ASSERT_TRUE(view->start());
    EXPECT_EQ(text(*view, "typeof kept"), "undefined");
    EXPECT_NE(view->windowScriptObject(), nullptr);
    browserTable().releaseobject(firstWindow);
}

// Globals are separate, and so are the built-in prototypes: a property the first view adds to
// Object.prototype does not appear on an object literal in the second.
TEST(ScriptingView, TwoViewsAreIsolated)
{
    ProbeHost host;
    auto first = host.makeView<RecordingView>();
    auto second = host.makeView<RecordingView>({}, false);
    ASSERT_TRUE(first->start());
    ASSERT_TRUE(second->start());
    EXPECT_EQ(text(*first, "var mine = 1; Object.prototype.shared = 2; typeof mine"), "number");
    EXPECT_EQ(text(*second, "typeof mine + ' ' + typeof ({}).shared"), "undefined undefined");

    // A bridge object of one view never becomes a script object of the other.
    NPObject* firstWindow = first->windowScriptObject();
    JSContext* cx = second->context();
    second->globalObject();
    const ScriptGlobal::Entry entry(*second->scriptGlobal());
    // The variant borrows firstWindow without retaining it, so it is never passed to
    // releasevariantvalue. Conversion runs inside the second view's global, and must fail and
    // leave null.
    NPVariant variant;
    variant.type = NPVariantType_Object;
    variant.value.objectValue = firstWindow;
    JS::RootedValue value(cx);
    EXPECT_FALSE(ScriptValueConverter::convertNPObjectToJSVal(&variant, &value, cx));
    EXPECT_TRUE(value.isNull());
}

// The probe asks for both objects at every stage of its instance (and of a movie's stream) and
// keeps one of each past the instance's end.
TEST(ScriptingView, TheWindowObjectAtEveryStage)
{
    ProbeHost host;
    host.window->makeKeyAndOrderFront();
    const std::string both = "getvalue-window getvalue-element";
    auto view = host.makeView<RecordingView>({{"new-calls", both + " keep-window keep-element"},
        {"setwindow-calls", both}, {"newstream-calls", both}, {"writeready-calls", both}, {"write-calls", both},
        {"destroystream-calls", both}, {"event-calls", both}, {"destroy-calls", both}});
    ASSERT_TRUE(view->loadMovieAtURLWithBaseURL(NSData::dataWithString("movie"), NSURL::URLWithString("http://e/m.swf"), nullptr));
    // The lower bound adds up as 4 lines from NPP_New, 2 from NPP_SetWindow, 4 times 2 from the
    // stream's entry points and 2 from one event, 16 in all. More events only add lines.
    const std::vector<std::string> running = host.lines({"NPN_GetValue"});
    // NPP_New (four), NPP_SetWindow, the stream's four entry points, at least one event.
    ASSERT_GE(running.size(), 16u);
    for (const std::string& line : running) {
        EXPECT_THAT(line, testing::HasSubstr("-> 0 object=0x")) << "an object at every stage";
        EXPECT_EQ(line.substr(line.find("object=")), running[0].substr(running[0].find("object=")))
            << "the same bridge object for both variables";
    }
    EXPECT_EQ(view->windowScriptObject()->referenceCount, 3u) << "the view's and the two kept";

    // With the log emptied, the two lines that follow can only come from calls made during stop().
    // By then the answer is still success, but with a null object.
    host.log.clear();
    view->stop();
    EXPECT_THAT(host.lines({"NPN_GetValue"}), ElementsAre("NPN_GetValue(NPNVWindowNPObject) -> 0 object=null",
        "NPN_GetValue(NPNVPluginElementNPObject) -> 0 object=null"));
    EXPECT_FALSE(view->hasGlobalObject()) << "asking builds nothing";
    // The kept references outlive the engine they came from; releasing them touches none of it.
    EXPECT_EQ(host.log.control("release kept"), 2);
}

// Each stage of building the engine is made to fail once. The exception has to come before
// NPP_New, so a failed start leaves no instance behind, and the same view can start normally the
// second time.
TEST(ScriptingView, EngineFailuresRaiseBeforeTheInstanceIsMade)
{
    for (const StageCase& c : stageCases) {
        SCOPED_TRACE(c.reason);
        ProbeHost host;
        auto view = host.makeView<RecordingView>();
        ScriptEngine::failNextAttemptForTesting(c.stage);
        try {
            view->start();
            ADD_FAILURE() << "no exception";
        } catch (const VNLException& exception) {
            EXPECT_EQ(exception.name(), "VNLException");
            EXPECT_EQ(exception.reason(), c.reason);
        }
        EXPECT_FALSE(view->isStarted());
        EXPECT_EQ(host.count("NPP_New"), 0u);
        // Tried again at the next request.
        EXPECT_TRUE(view->start());
        EXPECT_EQ(host.count("NPP_New"), 1u);
    }
}

// The view is never started here: globalObject() alone builds the engine. Dropping both owners
// without a stop() must still detach the window object, which the test's own reference keeps
// readable.
TEST(ScriptingView, AnEngineTheHostBuiltWhileStoppedGoesWithTheView)
{
    ProbeHost host;
    auto view = host.makeView<RecordingView>();
    ASSERT_NE(view->globalObject(), nullptr);
    EXPECT_TRUE(view->hasGlobalObject());
    NPObject* window = view->windowScriptObject();
    ASSERT_NE(window, nullptr);
    browserTable().retainobject(window);
    host.window->setContentView(nullptr);
    view.reset();
    EXPECT_EQ(window->jsObject, nullptr);
    browserTable().releaseobject(window);
}

TEST(ScriptingView, BridgeObjectsAreKnownByTheirClass)
{
    ProbeHost host;
    auto view = host.makeView<RecordingView>();
    ASSERT_TRUE(view->start());
    // Zeroed apart from the version, so it supplies no function of its own. The object points at
    // this local, so it has to be released before the test returns.
    NPClass pluginClass{};
    pluginClass.structVersion = NP_CLASS_STRUCT_VERSION;
    NPObject* pluginObject = browserTable().createobject(nullptr, &pluginClass);
    EXPECT_TRUE(QZScriptingPluginView::_isThisOurObject(view->windowScriptObject()));
    EXPECT_FALSE(QZScriptingPluginView::_isThisOurObject(pluginObject));
    EXPECT_FALSE(QZScriptingPluginView::_isThisOurObject(nullptr));
    browserTable().releaseobject(pluginObject);
    EXPECT_EQ(view->createNewObject(nullptr), nullptr);
}

} // namespace
