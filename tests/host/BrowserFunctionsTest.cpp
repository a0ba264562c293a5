// The browser table: every slot filled; forwarding functions land on the view of the instance,
// arguments in the view method's order; no view answers the zero value and leaves outputs alone;
// objects, variants and memory.
#include "BrowserTable.h"

#include "host/IdentifierSet.h"

#include <Vantorel/Cocoa/NSLog.h>
#include <Vantorel/QZNetscapePlugin.h>
#include <Vantorel/QZNetscapePluginView.h>

#include "PluginLog.h"
#include "TestPaths.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Calls the browser function table as a plug-in would and checks where each call ends up.
// RecordingView writes every call it receives as a line of text and answers with a set number;
// forwardings() pairs each table call with the line and the answers it should give, and the
// ForwardingTest cases replay those rows by different routes: a live instance, the view being
// started, no view, a stale record, another thread. The later tests use the plain view, objects,
// variants and memory, and finally a real plug-in bundle. The current view is shared static state,
// so whoever sets it has to clear it.
NPNetscapeFuncs filledTable()
{
    NPNetscapeFuncs funcs;
    // Zeroed first so that a slot left unfilled is null and the slot test sees it; stack garbage
    // would pass as a function.
    std::memset(&funcs, 0, sizeof funcs);
    fillBrowserFunctions(funcs);
    return funcs;
}

TEST(BrowserTable, HoldsItsSizeVersionAndEverySlot)
{
    NPNetscapeFuncs funcs = filledTable();
    EXPECT_EQ(funcs.size, 352);
    EXPECT_EQ(funcs.version, 18);
    // Starting at the offset of geturl skips the size and version fields and any padding, then the
    // table is walked as a run of pointer-sized slots.
    const char* slots = reinterpret_cast<const char*>(&funcs) + offsetof(NPNetscapeFuncs, geturl);
    for (int i = 0; i < NP_BROWSER_FUNCTION_COUNT; ++i) {
        void* slot = nullptr;
        // Copied as bytes, since the slots have many different function pointer types and none of
        // them may be read as a void pointer directly.
        std::memcpy(&slot, slots + i * sizeof(void*), sizeof slot);
        EXPECT_NE(slot, nullptr) << "slot " << i;
    }
}

// ---- Forwarding

std::string text(const char* value)
{
    // The quotes keep a null pointer, written null, apart from a string that says "null", and make
    // an empty string visible.
    return value ? '"' + std::string(value) + '"' : "null";
}

// Takes every pointer that is not a character pointer and writes only its address, so made-up
// pointers can be passed.
std::string text(const void* value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%p", value);
    // The returned std::string is built from the buffer before the buffer goes out of scope.
    return value ? buffer : "null";
}

// Lengths, flags and reasons are cast to long by the callers, so a length of 3 reads 3 and a true
// flag reads 1.
std::string text(long value)
{
    return std::to_string(value);
}

// Writes the arguments in order with commas between them: call("getURL", "u", "t") gives
// getURL("u","t"). The expected lines and the recorded ones both come from here, so they can be
// compared as plain text.
template <class... Args>
std::string call(const char* name, Args... args)
{
    std::string line = std::string(name) + "(";
    // Empty before the first argument and a comma afterwards. With no arguments the fold expands
    // to nothing and the variable goes unread, hence the attribute.
    [[maybe_unused]] const char* separator = "";
    ((line += separator + text(args), separator = ","), ...);
    return line + ")";
}

// Answers each method with a value of its own, so that a test sees the answer pass through.
class RecordingView : public QZNetscapePluginView {
public:
    // The constructor is protected, so views are made here: the shared owner exists before the
    // initialiser runs, and callers get a view that is already initialised.
    static std::shared_ptr<RecordingView> make()
    {
        auto view = adopt(new RecordingView);
        view->initWithFramePluginPackageMIMETypeAttributeKeysAttributeValuesLoadManually(NSZeroRect, nullptr, "", {},
            {}, false);
        return view;
    }

    // In order of arrival; the tests clear it between rows so that each row sees just its own
    // call.
    std::vector<std::string> calls;

    // The error-returning methods answer 101 to 109, each its own number, so a slot wired to the
    // wrong method shows in the answer as well as in the line.
    NPError getURLTarget(const char* url, const char* target) override
    {
        return note(call("getURL", url, target), 101);
    }
    NPError getURLNotifyTargetNotifyData(const char* url, const char* target, void* data) override
    {
        return note(call("getURLNotify", url, target, data), 102);
    }
    // The buffer is written as a C string, so callers must end it with a NUL even though the
    // length is passed too.
    NPError postURLTargetLenBufFile(const char* url, const char* target, uint32_t len, const char* buf,
                                    NPBool file) override
    {
        return note(call("postURL", url, target, long(len), buf, long(file)), 103);
    }
    NPError postURLNotifyTargetLenBufFileNotifyData(const char* url, const char* target, uint32_t len,
                                                    const char* buf, NPBool file, void* data) override
    {
        return note(call("postURLNotify", url, target, long(len), buf, long(file), data), 104);
    }
    NPError newStreamTargetStream(NPMIMEType type, const char* target, NPStream** stream) override
    {
        return note(call("newStream", type, target, stream), 105);
    }
    // The one number that does not come back to the plug-in: the table's write is expected to turn
    // this error answer into -1, because its result is a byte count.
    NPError writeLenBuffer(NPStream* stream, int32_t len, void* buffer) override
    {
        return note(call("write", stream, long(len), buffer), 106);
    }
    NPError destroyStreamReason(NPStream* stream, NPReason reason) override
    {
        return note(call("destroyStream", stream, long(reason)), 107);
    }
    void status(const char* message) override { note(call("status", message), 0); }
    // The agent travels as a string, so the number given to note() is dropped here.
    std::optional<std::string> userAgent() override
    {
        note(call("userAgent"), 0);
        return std::string("Recording/1.0");
    }
    NPError getVariableValue(NPNVariable variable, void* value) override
    {
        return note(call("getVariable", long(variable), value), 108);
    }
    NPError setVariableValue(NPPVariable variable, void* value) override
    {
        return note(call("setVariable", long(variable), value), 109);
    }
    void invalidateRect(NPRect* rect) override { note(call("invalidateRect", rect), 0); }
    void invalidateRegion(RgnHandle region) override { note(call("invalidateRegion", region), 0); }
    void forceRedraw() override { note(call("forceRedraw"), 0); }
    // The view takes the name before the object while the table's invoke takes the object first;
    // recording in the view's order shows that the forwarding function swaps them.
    bool invokeMethodOfObjectWithArgumentsArgumentsCountWithReturnValue(NPIdentifier name, NPObject* object,
        const NPVariant* args, uint32_t count, NPVariant* result) override
    {
        return note(call("invoke", name, object, args, long(count), result), 1);
    }
    bool invokeDefaultMethodOfObjectWithArgumentsArgumentsCountWithReturnValue(NPObject* object,
        const NPVariant* args, uint32_t count, NPVariant* result) override
    {
        return note(call("invokeDefault", object, args, long(count), result), 1);
    }
    // Script before object, again the reverse of the table's evaluate.
    bool evaluateScriptOfObjectWithReturnValue(NPString* script, NPObject* object, NPVariant* result) override
    {
        return note(call("evaluate", script, object, result), 1);
    }
    bool getPropertyOfObjectWithReturnValue(NPIdentifier name, NPObject* object, NPVariant* result) override
    {
        return note(call("getProperty", name, object, result), 1);
    }
    bool setPropertyOfObjectToValue(NPIdentifier name, NPObject* object, const NPVariant* value) override
    {
        return note(call("setProperty", name, object, value), 1);
    }
    bool removePropertyOfObject(NPIdentifier name, NPObject* object) override
    {
        return note(call("removeProperty", name, object), 1);
    }
    // Object before name here, unlike the property methods above, so the order has to be checked
    // method by method.
    bool isObjectHasProperty(NPObject* object, NPIdentifier name) override
    {
        return note(call("hasProperty", object, name), 1);
    }
    bool isObjectHasMethod(NPObject* object, NPIdentifier name) override
    {
        return note(call("hasMethod", object, name), 1);
    }

protected:
    RecordingView() = default;

private:
    // Returns the answer it is given, so a method can record and answer in one statement; in the
    // bool methods 1 becomes true.
    int note(std::string line, int answer)
    {
        calls.push_back(std::move(line));
        return answer;
    }
};

// Arguments that only travel: the view is never meant to look behind them.
template <class T>
T* token(uintptr_t value)
{
    // Each argument gets a different small address, so two swapped pointers change the recorded
    // line. Nothing may dereference them.
    return reinterpret_cast<T*>(value);
}

// One table call with what it should give when a view is found and when none is.
struct Forwarding {
    std::string expectedCall; // empty: the view is not asked
    long answer;
    long answerWithoutView;
    // Every result is reduced to long, so functions returning errors, booleans, pointers or
    // nothing fit one type.
    std::function<long(const NPNetscapeFuncs&, NPP)> run;
};

// Builds the rows afresh for each caller. It asks the table for an identifier, which off the main
// thread gives null, so call it on the main thread even when the rows are run elsewhere.
std::vector<Forwarding> forwardings()
{
    NPObject* object = token<NPObject>(0x10);
    NPVariant* result = token<NPVariant>(0x20);
    const NPVariant* args = token<const NPVariant>(0x30);
    NPString* script = token<NPString>(0x40);
    NPStream* stream = token<NPStream>(0x50);
    NPStream** streamOut = token<NPStream*>(0x60);
    void* data = token<void>(0x70);
    NPRect* rect = token<NPRect>(0x80);
    RgnHandle region = token<OpaqueRgnHandle>(0x90);
    void* buffer = token<void>(0xA0);
    NPIdentifier name = browserTable().getstringidentifier("name");
    // The answer of the error-returning functions when no view is found; the boolean ones give 0
    // and write gives -1.
    constexpr long none = NPERR_INVALID_INSTANCE_ERROR;
    return {
        {call("getURL", "u", "t"), 101, none, [](auto& f, NPP p) { return long(f.geturl(p, "u", "t")); }},
        {call("getURLNotify", "u", "t", data), 102, none,
         [=](auto& f, NPP p) { return long(f.geturlnotify(p, "u", "t", data)); }},
        {call("postURL", "u", "t", 3L, "abc", 1L), 103, none,
         [](auto& f, NPP p) { return long(f.posturl(p, "u", "t", 3, "abc", true)); }},
        {call("postURLNotify", "u", "t", 3L, "abc", 0L, data), 104, none,
         [=](auto& f, NPP p) { return long(f.posturlnotify(p, "u", "t", 3, "abc", false, data)); }},
        {call("newStream", "text/plain", "t", streamOut), 105, none,
         [=](auto& f, NPP p) { return long(f.newstream(p, const_cast<char*>("text/plain"), "t", streamOut)); }},
        {call("write", stream, 9L, buffer), -1, -1, [=](auto& f, NPP p) { return long(f.write(p, stream, 9, buffer)); }},
        {call("destroyStream", stream, 2L), 107, none,
         [=](auto& f, NPP p) { return long(f.destroystream(p, stream, NPRES_USER_BREAK)); }},
        {call("status", "hello"), 0, 0, [](auto& f, NPP p) { return f.status(p, "hello"), 0L; }},
        {call("getVariable", 15L, data), 108, none, [=](auto& f, NPP p) { return long(f.getvalue(p, 15, data)); }},
        {call("setVariable", 4L, data), 109, none, [=](auto& f, NPP p) { return long(f.setvalue(p, 4, data)); }},
        {call("invalidateRect", rect), 0, 0, [=](auto& f, NPP p) { return f.invalidaterect(p, rect), 0L; }},
        {call("invalidateRegion", region), 0, 0, [=](auto& f, NPP p) { return f.invalidateregion(p, region), 0L; }},
        {call("forceRedraw"), 0, 0, [](auto& f, NPP p) { return f.forceredraw(p), 0L; }},
        {call("invoke", name, object, args, 2L, result), 1, 0,
         [=](auto& f, NPP p) { return long(f.invoke(p, object, name, args, 2, result)); }},
        {call("invokeDefault", object, args, 2L, result), 1, 0,
         [=](auto& f, NPP p) { return long(f.invokeDefault(p, object, args, 2, result)); }},
        {call("evaluate", script, object, result), 1, 0,
         [=](auto& f, NPP p) { return long(f.evaluate(p, object, script, result)); }},
        {call("getProperty", name, object, result), 1, 0,
         [=](auto& f, NPP p) { return long(f.getproperty(p, object, name, result)); }},
        {call("setProperty", name, object, args), 1, 0,
         [=](auto& f, NPP p) { return long(f.setproperty(p, object, name, args)); }},
        {call("removeProperty", name, object), 1, 0,
         [=](auto& f, NPP p) { return long(f.removeproperty(p, object, name)); }},
        {call("hasProperty", object, name), 1, 0, [=](auto& f, NPP p) { return long(f.hasproperty(p, object, name)); }},
        {call("hasMethod", object, name), 1, 0, [=](auto& f, NPP p) { return long(f.hasmethod(p, object, name)); }},
        {call("userAgent"), 1, 0, [](auto& f, NPP p) {
             // Gives 1 only for the recording view's own agent. Null and a wrong text both give 0,
             // so the null answer without a view is checked separately.
             const char* agent = f.uagent(p);
             return long(agent && std::strcmp(agent, "Recording/1.0") == 0);
         }},
        // Functions that need no view answer alone, with or without one.
        {"", NPERR_GENERIC_ERROR, NPERR_GENERIC_ERROR, [=](auto& f, NPP) { return long(f.requestread(stream, nullptr)); }},
        {"", 0, 0, [](auto& f, NPP p) {
             // The outputs start at values of their own and the row gives 0 only if the call
             // answers false and leaves both alone; any change turns it into 1.
             NPIdentifier* ids = token<NPIdentifier>(0x1);
             uint32_t count = 7;
             bool answer = f.enumerate(p, token<NPObject>(0x10), &ids, &count);
             return long(answer || ids != token<NPIdentifier>(0x1) || count != 7);
         }},
        {"", 0, 0, [](auto& f, NPP p) { return long(f.getJavaPeer(p) != nullptr || f.getJavaEnv() != nullptr); }},
        {"", 0, 0, [](auto& f, NPP p) { return long(f.pushpopupsenabledstate(p, true) || f.poppopupsenabledstate(p)); }},
        {"", 4096, 4096, [](auto& f, NPP) { return long(f.memflush(4096)); }},
    };
}

class ForwardingTest : public testing::Test {
protected:
    // The current view outlives a test, so it is cleared here; otherwise a later call with a null
    // instance could still be sent to this test's view.
    void TearDown() override { QZNetscapePluginView::setCurrentPluginView(nullptr); }

    // Runs every row against one instance; the route only names the case in failure messages.
    void expectEachLandsOn(RecordingView& view, NPP instance, const char* route)
    {
        for (const Forwarding& f : forwardings()) {
            view.calls.clear();
            EXPECT_EQ(f.run(funcs, instance), f.answer) << route << ": " << f.expectedCall;
            // Rows without an expected line compare against an empty list, which proves that the
            // view was not asked at all.
            std::vector<std::string> expected;
            if (!f.expectedCall.empty())
                expected.push_back(f.expectedCall);
            EXPECT_EQ(view.calls, expected) << route;
        }
    }

    // googletest builds a new fixture for each test, so each one starts with a freshly filled
    // table.
    NPNetscapeFuncs funcs = filledTable();
};

TEST_F(ForwardingTest, CallsLandOnTheInstancesViewWithTheirArguments)
{
    auto view = RecordingView::make();
    auto bystander = RecordingView::make();
    // A second view is made current so that falling back to it would be noticed: the instance's
    // own view has to win.
    QZNetscapePluginView::setCurrentPluginView(bystander.get());
    LiveRecord instance(view.get());
    expectEachLandsOn(*view, instance, "ndata");
    EXPECT_TRUE(bystander->calls.empty());
}

TEST_F(ForwardingTest, WithoutNdataCallsLandOnTheViewBeingStarted)
{
    auto view = RecordingView::make();
    QZNetscapePluginView::setCurrentPluginView(view.get());
    // A live record whose ndata is null, which must lead to the view being started just as a null
    // instance does.
    LiveRecord withoutNdata(nullptr, token<void>(0x1));
    expectEachLandsOn(*view, nullptr, "null instance");
    expectEachLandsOn(*view, withoutNdata, "instance without ndata");
}

TEST_F(ForwardingTest, WithoutAViewEachAnswersItsZeroValue)
{
    NPP_t withoutNdata{nullptr, nullptr};
    // The cast gives both list elements the type NPP; a bare nullptr beside a pointer would leave
    // the list's type undeducible.
    for (NPP instance : {static_cast<NPP>(nullptr), &withoutNdata}) {
        for (const Forwarding& f : forwardings())
            EXPECT_EQ(f.run(funcs, instance), f.answerWithoutView) << f.expectedCall;
    }
    // The userAgent row gives 0 for a wrong string too, so null itself is checked here.
    EXPECT_EQ(funcs.uagent(nullptr), nullptr);
}

// A record kept by the plug-in past its instance's end still names the view in its bytes; it is
// not live, so it is never read and the call finds no view, not even the one being started.
TEST_F(ForwardingTest, ARecordThatIsNotLiveIsAnsweredAsNoView)
{
    auto view = RecordingView::make();
    QZNetscapePluginView::setCurrentPluginView(view.get());
    // A plain NPP_t, not a LiveRecord: its ndata names the view, yet nothing has made the record
    // live.
    NPP_t stale{nullptr, view.get()};
    for (const Forwarding& f : forwardings())
        EXPECT_EQ(f.run(funcs, &stale), f.answerWithoutView) << f.expectedCall;
    // The message is evaluated only when the check fails, so front() is never called on an empty
    // list.
    EXPECT_TRUE(view->calls.empty()) << view->calls.front();
}

// A plug-in's own thread: every function but the memory ones answers as without a view, touches
// neither the view nor the identifier set nor an object, and the process logs it once.
TEST_F(ForwardingTest, OffTheMainThreadEveryFunctionButTheMemoryOnesFailsAndOneLineIsLogged)
{
    auto view = RecordingView::make();
    LiveRecord instance(view.get());
    // Made before the thread starts, because the identifier inside the rows can only be had on the
    // main thread.
    const std::vector<Forwarding> rows = forwardings();
    // Interned before the counts are taken, so the thread can ask both for a name that exists and
    // for a new one; each must give null and leave the counts as they were.
    const NPIdentifier known = funcs.getstringidentifier("known");
    const size_t strings = IdentifierSet::shared().stringCount();
    const size_t numbers = IdentifierSet::shared().numberCount();
    NPClass plain{};
    NPObject* object = funcs.createobject(nullptr, &plain);
    NPVariant variant{NPVariantType_Object, {}};
    // The variant borrows the object without a retain, so a release that went through would take
    // the only reference and free it.
    variant.value.objectValue = object;
    std::vector<std::string> logged;
    // The sink writes to a local vector by reference, so the previous sink must be back in place
    // before the vector goes away.
    NSLogSink previous = NSLogSetSink([&](const std::string& line) { logged.push_back(line); });

    std::thread([&] {
        // The second round shows that the message is not logged again and that nothing changes
        // with repetition.
        for (int round = 0; round < 2; ++round) {
            for (const Forwarding& f : rows)
                EXPECT_EQ(f.run(funcs, instance), f.answerWithoutView) << f.expectedCall;
            EXPECT_EQ(funcs.getstringidentifier("off-thread"), nullptr);
            EXPECT_EQ(funcs.getstringidentifier("known"), nullptr);
            EXPECT_EQ(funcs.getintidentifier(7), nullptr);
            EXPECT_FALSE(funcs.identifierisstring(known));
            EXPECT_EQ(funcs.utf8fromidentifier(known), nullptr);
            EXPECT_EQ(funcs.createobject(nullptr, &plain), nullptr);
            EXPECT_EQ(funcs.retainobject(object), nullptr);
            funcs.releaseobject(object);
            funcs.releasevariantvalue(&variant);
            // The memory functions keep working on any thread: the block is real and is freed
            // here.
            void* block = funcs.memalloc(32);
            EXPECT_NE(block, nullptr);
            funcs.memfree(block);
            EXPECT_EQ(funcs.memflush(5), 5u);
        }
    }).join();
    // Restored only after the join, when the thread can log no more and the vector can be read
    // without a lock.
    NSLogSetSink(previous);

    EXPECT_TRUE(view->calls.empty()) << view->calls.front();
    EXPECT_EQ(IdentifierSet::shared().stringCount(), strings);
    EXPECT_EQ(IdentifierSet::shared().numberCount(), numbers);
    // Still the single reference from createobject; the type check after it shows that the variant
    // was not emptied either.
    EXPECT_EQ(object->referenceCount, 1u);
    EXPECT_EQ(variant.type, NPVariantType_Object);
    // One line for the whole process, so an earlier test that called the table from another thread
    // would use it up and leave none here.
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_THAT(logged[0], testing::HasSubstr("off the main thread"));
    // Back on the main thread the release counts, and it frees the object.
    funcs.releaseobject(object);
}

TEST_F(ForwardingTest, WithoutAViewOutputsStayUntouched)
{
    // A made-up address serves as the output's starting value: a function that wrote null or a
    // result would change it. Later it is also the object passed to invoke.
    NPObject* object = token<NPObject>(0x1234);
    EXPECT_EQ(funcs.getvalue(nullptr, NPNVWindowNPObject, &object), NPERR_INVALID_INSTANCE_ERROR);
    EXPECT_EQ(object, token<NPObject>(0x1234));
    NPStream* stream = token<NPStream>(0x5678);
    funcs.newstream(nullptr, const_cast<char*>("text/plain"), "_blank", &stream);
    EXPECT_EQ(stream, token<NPStream>(0x5678));
    NPVariant result{NPVariantType_Int32, {}};
    result.value.intValue = 77;
    EXPECT_FALSE(funcs.invoke(nullptr, object, browserTable().getstringidentifier("f"), nullptr, 0, &result));
    EXPECT_EQ(result.type, NPVariantType_Int32);
    EXPECT_EQ(result.value.intValue, 77);
}

// Each call lacks exactly one thing it needs: the object, the name, the script, the rectangle or
// the region. The instance is live and RecordingView would answer true, so both the false answers
// and the empty list show that the table function stopped the call itself.
TEST_F(ForwardingTest, ScriptingCallsWithoutTheirSubjectFailBeforeTheView)
{
    auto view = RecordingView::make();
    LiveRecord instance(view.get());
    NPObject* object = token<NPObject>(0x10);
    NPIdentifier name = browserTable().getstringidentifier("name");
    NPVariant result{};
    EXPECT_FALSE(funcs.invoke(instance, nullptr, name, nullptr, 0, &result));
    EXPECT_FALSE(funcs.invoke(instance, object, nullptr, nullptr, 0, &result));
    EXPECT_FALSE(funcs.invokeDefault(instance, nullptr, nullptr, 0, &result));
    EXPECT_FALSE(funcs.evaluate(instance, object, nullptr, &result));
    EXPECT_FALSE(funcs.getproperty(instance, object, nullptr, &result));
    EXPECT_FALSE(funcs.setproperty(instance, nullptr, name, &result));
    EXPECT_FALSE(funcs.removeproperty(instance, nullptr, name));
    EXPECT_FALSE(funcs.hasproperty(instance, object, nullptr));
    EXPECT_FALSE(funcs.hasmethod(instance, nullptr, name));
    funcs.invalidaterect(instance, nullptr);
    funcs.invalidateregion(instance, nullptr);
    EXPECT_TRUE(view->calls.empty());
}

// A view whose method drops the last outside reference to it, as a plug-in stopping its own view
// from inside a call does.
class SelfDroppingView : public QZNetscapePluginView {
public:
    static std::shared_ptr<SelfDroppingView> make()
    {
        auto view = adopt(new SelfDroppingView);
        view->initWithFramePluginPackageMIMETypeAttributeKeysAttributeValuesLoadManually(NSZeroRect, nullptr, "", {},
            {}, false);
        return view;
    }
    // Points at the test's own shared pointer, the last outside reference, so that forceRedraw can
    // drop it from within.
    std::shared_ptr<SelfDroppingView>* owner = nullptr;
    // The flags live in the test and not in the view, because they are read after the view is
    // gone.
    bool* destroyed = nullptr;
    bool* destroyedDuringCall = nullptr;
    int redraws = 0;
    ~SelfDroppingView() override { *destroyed = true; }

    void forceRedraw() override
    {
        // From here on only a reference held by the forwarding function keeps the view alive, and
        // the next line still reads members.
        owner->reset();
        *destroyedDuringCall = *destroyed;
        ++redraws; // a use after free if the call did not hold the view
    }

protected:
    SelfDroppingView() = default;
};

TEST_F(ForwardingTest, TheViewLivesUntilTheForwardedCallReturns)
{
    bool destroyed = false;
    // Starts as true, so the test also fails if the call never reaches the view.
    bool destroyedDuringCall = true;
    auto view = SelfDroppingView::make();
    view->destroyed = &destroyed;
    view->destroyedDuringCall = &destroyedDuringCall;
    view->owner = &view;
    LiveRecord instance(view.get());

    funcs.forceredraw(instance);
    EXPECT_FALSE(destroyedDuringCall);
    // The hold must end with the call: a reference kept longer would leave the view undestroyed
    // here.
    EXPECT_TRUE(destroyed);
}

// ---- The plain view's own answers

TEST(PlainViewAnswers, StreamsAreRefusedAndScriptingFailsWithVoid)
{
    NPNetscapeFuncs funcs = filledTable();
    auto view = QZNetscapePluginView::create(NSZeroRect, nullptr, "application/x-probe");
    LiveRecord instance(view.get());
    NPStream* stream = nullptr;
    EXPECT_EQ(funcs.newstream(instance, const_cast<char*>("text/plain"), "_blank", &stream), NPERR_GENERIC_ERROR);
    EXPECT_EQ(stream, nullptr);
    // A writable array, since the table's write takes a pointer to non-const data.
    char bytes[] = "abc";
    EXPECT_EQ(funcs.write(instance, nullptr, 3, bytes), -1); // a failure, not "1 byte taken"
    EXPECT_EQ(funcs.destroystream(instance, nullptr, NPRES_DONE), NPERR_GENERIC_ERROR);
    EXPECT_EQ(funcs.requestread(nullptr, nullptr), NPERR_GENERIC_ERROR);

    // Starts as a non-null address so that the null read afterwards can only have been written by
    // the call. Success with a null object is the plain view's way of having no window to give.
    NPObject* window = token<NPObject>(0x1);
    EXPECT_EQ(funcs.getvalue(instance, NPNVWindowNPObject, &window), NPERR_NO_ERROR);
    EXPECT_EQ(window, nullptr);
    NPObject* element = token<NPObject>(0x1);
    EXPECT_EQ(funcs.getvalue(instance, NPNVPluginElementNPObject, &element), NPERR_NO_ERROR);
    EXPECT_EQ(element, nullptr);
    for (NPNVariable supports : {NPNVsupportsQuickDrawBool, NPNVsupportsCoreGraphicsBool, NPNVsupportsOpenGLBool}) {
        // Starts false, so a call that reports success without writing is caught.
        NPBool value = false;
        EXPECT_EQ(funcs.getvalue(instance, supports, &value), NPERR_NO_ERROR);
        EXPECT_TRUE(value);
    }
    // For a variable the view does not know, the answer is an error and the output keeps its 99.
    int32_t untouched = 99;
    EXPECT_EQ(funcs.getvalue(instance, 12345, &untouched), NPERR_GENERIC_ERROR);
    EXPECT_EQ(untouched, 99);
    EXPECT_EQ(funcs.getvalue(instance, NPNVsupportsOpenGLBool, nullptr), NPERR_GENERIC_ERROR);

    NPObject object{};
    NPIdentifier name = browserTable().getstringidentifier("anything");
    NPString script{"1", 1};
    // A result that looks used: the type says integer and the double 1.5 leaves set bits in the
    // value, so objectValue does not read as null where pointers have 64 bits.
    auto garbage = [] {
        NPVariant v{NPVariantType_Int32, {}};
        v.value.doubleValue = 1.5;
        return v;
    };
    // Both halves count: a result with its type reset but old bits in its value would not pass.
    auto isVoid = [](const NPVariant& v) { return v.type == NPVariantType_Void && v.value.objectValue == nullptr; };
    NPVariant result = garbage();
    EXPECT_FALSE(funcs.invoke(instance, &object, name, nullptr, 0, &result));
    EXPECT_TRUE(isVoid(result));
    result = garbage();
    EXPECT_FALSE(funcs.invokeDefault(instance, &object, nullptr, 0, &result));
    EXPECT_TRUE(isVoid(result));
    result = garbage();
    EXPECT_FALSE(funcs.evaluate(instance, &object, &script, &result));
    EXPECT_TRUE(isVoid(result));
    result = garbage();
    EXPECT_FALSE(funcs.getproperty(instance, &object, name, &result));
    EXPECT_TRUE(isVoid(result));
    // A null result pointer must be accepted too; there is then nothing to set to void.
    EXPECT_FALSE(funcs.invoke(instance, &object, name, nullptr, 0, nullptr));
    EXPECT_FALSE(funcs.setproperty(instance, &object, name, &result));
    EXPECT_FALSE(funcs.removeproperty(instance, &object, name));
    EXPECT_FALSE(funcs.hasproperty(instance, &object, name));
    EXPECT_FALSE(funcs.hasmethod(instance, &object, name));
}

TEST(PlainViewAnswers, UserAgentIsTheBuiltInOneAndItsTextStaysValid)
{
    NPNetscapeFuncs funcs = filledTable();
    auto view = QZNetscapePluginView::create(NSZeroRect, nullptr, "application/x-probe");
    LiveRecord instance(view.get());
    const char* first = funcs.uagent(instance);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first, QZNetscapePluginView::builtInUserAgent);
    // The same address twice: asking again neither moves nor replaces the text that the plug-in
    // may have kept.
    EXPECT_EQ(funcs.uagent(instance), first);
    // The view is destroyed before the text is read again, so the text must not be stored in the
    // view.
    view.reset();
    EXPECT_STREQ(first, QZNetscapePluginView::builtInUserAgent);
}

// ---- Objects and variants

struct CountingClass {
    // Class functions are plain C function pointers with no room for state, so the counters are
    // static and shared; a test sets them to zero before relying on them.
    static inline int allocations = 0;
    static inline int deallocations = 0;
    // Makes allocate fail. It stays set for later tests unless the test that sets it clears it.
    static inline bool refuse = false;
    static NPObject* allocate(NPP, NPClass*)
    {
        if (refuse)
            return nullptr;
        ++allocations;
        auto* object = static_cast<NPObject*>(std::calloc(1, 64)); // plug-in objects are often larger
        object->referenceCount = 42; // set by NPN_CreateObject, whatever allocate left
        return object;
    }
    // Pairs with the calloc in allocate; once a class has its own deallocate, freeing the object
    // is up to it.
    static void deallocate(NPObject* object)
    {
        ++deallocations;
        std::free(object);
    }
    // Fields not set here stay zero, so the class offers nothing but allocation and deallocation.
    static NPClass npClass()
    {
        NPClass c{};
        c.structVersion = NP_CLASS_STRUCT_VERSION;
        c.allocate = allocate;
        c.deallocate = deallocate;
        return c;
    }
};

TEST(Objects, RecordWithoutAllocateIsOurOwnAndFreedAtTheLastRelease)
{
    // With no allocate or deallocate the table has to provide and free the memory itself.
    NPClass plain{};
    NPObject* object = browserTable().createobject(nullptr, &plain);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->_class, &plain);
    EXPECT_EQ(object->referenceCount, 1u);
    EXPECT_EQ(object->jsObject, nullptr);
    // Retain hands back the pointer it was given, so a plug-in can store its result directly.
    EXPECT_EQ(browserTable().retainobject(object), object);
    EXPECT_EQ(object->referenceCount, 2u);
    browserTable().releaseobject(object);
    EXPECT_EQ(object->referenceCount, 1u);
    browserTable().releaseobject(object); // freed with free: the leak checker sees nothing left
    // Null is accepted throughout: no class gives no object, and retaining or releasing null does
    // nothing.
    EXPECT_EQ(browserTable().createobject(nullptr, nullptr), nullptr);
    EXPECT_EQ(browserTable().retainobject(nullptr), nullptr);
    browserTable().releaseobject(nullptr);
}

TEST(Objects, ClassFunctionsAllocateAndDeallocate)
{
    NPClass counting = CountingClass::npClass();
    LiveRecord instance(nullptr);
    CountingClass::allocations = CountingClass::deallocations = 0;
    NPObject* object = browserTable().createobject(instance, &counting);
    ASSERT_NE(object, nullptr);
    // allocate left 42 in the count, so 1 shows that createobject sets it afterwards.
    EXPECT_EQ(object->referenceCount, 1u);
    EXPECT_EQ(object->_class, &counting);
    browserTable().releaseobject(object);
    EXPECT_EQ(CountingClass::allocations, 1);
    EXPECT_EQ(CountingClass::deallocations, 1);

    // When allocate returns null, createobject has to pass that on without writing a class or a
    // count through it.
    CountingClass::refuse = true;
    EXPECT_EQ(browserTable().createobject(instance, &counting), nullptr);
    CountingClass::refuse = false;
}

TEST(Objects, ARecordAlreadyAtZeroIsLeftAlone)
{
    NPClass counting = CountingClass::npClass();
    CountingClass::deallocations = 0;
    // On the stack with a count of 0. Taking one more off the unsigned count would wrap to
    // 4294967295, and freeing it would hand stack memory to the allocator.
    NPObject object{&counting, 0, nullptr};
    browserTable().releaseobject(&object);
    EXPECT_EQ(object.referenceCount, 0u);
    EXPECT_EQ(CountingClass::deallocations, 0);
}

TEST(Variants, ReleaseGivesBackWhatTheyOwn)
{
    NPClass plain{};
    NPVariant object{NPVariantType_Object, {}};
    // The variant takes over the only reference, so releasing it frees the object; there is no
    // separate releaseobject.
    object.value.objectValue = browserTable().createobject(nullptr, &plain);
    browserTable().releasevariantvalue(&object);
    EXPECT_EQ(object.type, NPVariantType_Void);
    EXPECT_EQ(object.value.objectValue, nullptr);

    NPVariant string{NPVariantType_String, {}};
    // Four bytes for three characters and the NUL, while the length counts only the three. The
    // block comes from memalloc because releasing the variant frees it.
    auto* characters = static_cast<NPUTF8*>(browserTable().memalloc(4));
    std::memcpy(characters, "abc", 4);
    string.value.stringValue = {characters, 3};
    browserTable().releasevariantvalue(&string);
    EXPECT_EQ(string.type, NPVariantType_Void);
    EXPECT_EQ(string.value.stringValue.UTF8Characters, nullptr);
    EXPECT_EQ(string.value.stringValue.UTF8Length, 0u);

    // A boolean owns nothing: only the type becomes void and the value keeps its bits, unlike the
    // object and string cases, which also clear their pointers.
    NPVariant boolean{NPVariantType_Bool, {}};
    boolean.value.boolValue = true;
    browserTable().releasevariantvalue(&boolean);
    EXPECT_EQ(boolean.type, NPVariantType_Void);
    EXPECT_TRUE(boolean.value.boolValue);

    browserTable().releasevariantvalue(nullptr);
}

TEST(Memory, AllocatesAndFreesWithTheCLibraryAndFlushesNothing)
{
    void* block = browserTable().memalloc(100);
    ASSERT_NE(block, nullptr);
    std::memset(block, 0xAB, 100);
    std::free(block); // plug-ins may free with free what the browser gave them, and vice versa
    // The other direction: a block from the C library goes back through the table, and null is
    // accepted as it is by free.
    browserTable().memfree(std::malloc(8));
    browserTable().memfree(nullptr);
    NPNetscapeFuncs funcs = filledTable();
    EXPECT_EQ(funcs.memflush(123), 123u);
    // Neither of these returns anything; the test is that they come back, even with a null object
    // and message.
    funcs.reloadplugins(true);
    funcs.setexception(nullptr, nullptr);
}

// ---- Through a real plug-in

TEST(ProbeCalls, BrowserCallsFromInsideNewLandOnTheRightView)
{
    PluginLog log("Probe");
    auto plugin = QZNetscapePlugin::create(testpaths::pluginBundle("Probe"));
    ASSERT_TRUE(plugin->load());
    auto started = RecordingView::make();
    auto other = RecordingView::make();
    // Drops whatever loading wrote, so the exact list below holds only what NPP_New and its calls
    // log.
    log.clear();

    // The instance's own view, and with a null instance the view being started.
    QZNetscapePluginView::setCurrentPluginView(started.get());
    // The instance belongs to one view while another is current, so the two userAgent calls must
    // land on different views.
    LiveRecord instance(other.get());
    const char* names[] = {"new-calls"};
    // The probe takes its orders from an attribute, separated by spaces, and carries them out
    // inside NPP_New.
    const char* values[] = {"useragent useragent-null geturl"};
    NPError error = plugin->NPP_New()(const_cast<char*>("application/x-probe"), instance, NP_EMBED, 1,
                                      const_cast<char**>(names), const_cast<char**>(values), nullptr);
    // This test has no fixture to clear the current view for it, and the second half depends on
    // there being none.
    QZNetscapePluginView::setCurrentPluginView(nullptr);
    EXPECT_EQ(error, NPERR_NO_ERROR);
    EXPECT_THAT(other->calls, testing::ElementsAre("userAgent()", R"(getURL("probe:get","_self"))"));
    EXPECT_THAT(started->calls, testing::ElementsAre("userAgent()"));
    // 101 is RecordingView's answer to getURL, so the log shows it reaching the plug-in's side
    // unchanged.
    EXPECT_THAT(log.lines(),
                testing::ElementsAre(R"(NPP_New type="application/x-probe" mode=1 argc=1 saved=null new-calls="useragent useragent-null geturl")",
                                     R"(NPN_UserAgent -> "Recording/1.0")", R"(NPN_UserAgent(NULL) -> "Recording/1.0")",
                                     "NPN_GetURL -> 101"));

    // Outside NPP_New nothing is current: the null instance finds no view.
    log.clear();
    const char* destroyValues[] = {"useragent-null"};
    const char* destroyNames[] = {"destroy-calls"};
    // A record of its own for the second instance, though it shares the view; the first stays live
    // until its own destroy below.
    LiveRecord second(other.get());
    plugin->NPP_New()(const_cast<char*>("application/x-probe"), second, NP_EMBED, 1,
                      const_cast<char**>(destroyNames), const_cast<char**>(destroyValues), nullptr);
    plugin->NPP_Destroy()(second, nullptr);
    plugin->NPP_Destroy()(instance, nullptr);
    // Contains and not an exact list, because starting and destroying the instances log lines of
    // their own.
    EXPECT_THAT(log.lines(), testing::Contains("NPN_UserAgent(NULL) -> null"));
}

} // namespace
