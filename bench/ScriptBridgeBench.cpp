// The script bridge's calls, each against the engine or plug-in calls it stands on, on one
// running scripting view with the probe plug-in:
// - NPN_Invoke through the browser table on the window object against JS_CallFunctionName of the
//   same function in the same realm;
// - NPN_Evaluate of a short script against JS::Evaluate of the same bytes;
// - a call of a missing function (through the catch-all to the view's hook) against a call of a
//   plain native function;
// - invokeFunctionWithArguments("a.b.c") against getProperty twice and invoke on the probe's class.
#include "BrowserTable.h"
#include <Vantorel/Cocoa/NSWindow.h>
#include <Vantorel/QZNetscapePlugin.h>
#include <Vantorel/QZScriptingPluginView.h>

#include "host/BrowserFunctions.h"
#include "script/ScriptGlobal.h"

#include <benchmark/benchmark.h>
#include <js/CompilationAndEvaluation.h>
#include <js/SourceText.h>

#include <cstring>
#include <dlfcn.h>
#include <memory>
#include <string>

namespace {

constexpr const char* adderScript = "function add(a, b) { return a + b }";
// The value of a script is that of its last expression statement, so this one yields 42; running
// it again only assigns x anew.
constexpr const char* shortScript = "var x = 6; x * 7";

// One running view with its plug-in, shared by all the benchmarks here. Members are initialised in
// the order they are declared, so package has to stay above view, which is created from it.
struct BridgeBench {
    std::shared_ptr<QZNetscapePlugin> package =
        QZNetscapePlugin::create(std::string(VANTOREL_PLUGIN_DIR) + "/Probe.plugin");
    std::shared_ptr<NSWindow> window = NSWindow::windowWithContentRect(NSMakeRect(0, 0, 400, 300));
    std::shared_ptr<QZScriptingPluginView> view =
        QZScriptingPluginView::create(NSMakeRect(0, 0, 200, 100), package, "application/x-probe");
    NPNetscapeFuncs browser{};
    int (*control)(const char*) = nullptr;

    BridgeBench()
    {
        window->setContentView(view);
        view->start();
        fillBrowserFunctions(browser);
        // RTLD_NOLOAD gives a handle only if the plug-in's binary is already loaded, so TP_Control
        // acts on the copy the view is using. If it is not loaded or lacks the symbol, control
        // stays null and trimLog does nothing.
        void* probe = ::dlopen(package->executablePath().c_str(), RTLD_NOW | RTLD_NOLOAD);
        control = probe ? reinterpret_cast<int (*)(const char*)>(::dlsym(probe, "TP_Control")) : nullptr;
        NPString script{adderScript, static_cast<uint32_t>(std::strlen(adderScript))};
        // Defines add on the window's global once; both halves of the invoke pair call it by name
        // later.
        view->evaluateScriptOfObjectWithReturnValue(&script, nullptr, nullptr);
        JSContext* cx = view->context();
        const ScriptGlobal::Entry entry(*view->scriptGlobal());
        JS::RootedObject global(cx, view->globalObject());
        // A lambda without captures converts to the plain function pointer the engine wants. It
        // does nothing but set its result, so a call to it shows the cost of the lookup and the
        // native call alone.
        JS_DefineFunction(cx, global, "plain", [](JSContext*, unsigned argc, JS::Value* vp) {
            JS::CallArgsFromVp(argc, vp).rval().setUndefined();
            return true;
        }, 0, 0);
    }

    static BridgeBench& shared()
    {
        // Built on first use and never deleted, so the view and its engine are not torn down while
        // the process exits.
        static BridgeBench* bench = new BridgeBench;
        return *bench;
    }

    // The probe logs every class operation: its log is emptied now and then, in both halves of a
    // pair alike.
    void trimLog(size_t iteration)
    {
        // Callers increment before they pass the count, so the first clear comes after 1024 passes
        // and not on the first one.
        if (iteration % 1024 == 0 && control)
            control("clear");
    }
};

void setInt(NPVariant& variant, int32_t value)
{
    variant.type = NPVariantType_Int32;
    variant.value.intValue = value;
}

void BM_WindowInvoke(benchmark::State& state)
{
    BridgeBench& bench = BridgeBench::shared();
    NPObject* window = bench.view->windowScriptObject();
    // The identifier is looked up once, before timing, so the loop pays only for the call itself.
    const NPIdentifier add = browserTable().getstringidentifier("add");
    NPVariant args[2];
    setInt(args[0], 1);
    setInt(args[1], 2);
    for (auto _ : state) {
        // The call fills result. add returns a number, which owns no memory in a variant, so
        // nothing is released here, unlike the string in the dotted call's limit.
        NPVariant result;
        bench.browser.invoke(bench.view->plugin(), window, add, args, 2, &result);
        benchmark::DoNotOptimize(result.value.intValue);
    }
}
BENCHMARK(BM_WindowInvoke);

void BM_WindowInvoke_Limit(benchmark::State& state)
{
    BridgeBench& bench = BridgeBench::shared();
    JSContext* cx = bench.view->context();
    // The realm is entered once around the whole loop, so that step is not part of the time per
    // call. The global, arguments and result are rooted because a collection during a call may
    // move or free what only a bare pointer holds.
    const ScriptGlobal::Entry entry(*bench.view->scriptGlobal());
    JS::RootedObject global(cx, bench.view->globalObject());
    JS::RootedValueArray<2> args(cx);
    args[0].setInt32(1);
    args[1].setInt32(2);
    JS::RootedValue result(cx);
    for (auto _ : state) {
        JS_CallFunctionName(cx, global, "add", args, &result);
        benchmark::DoNotOptimize(result.get().asRawBits());
    }
}
BENCHMARK(BM_WindowInvoke_Limit);

void BM_Evaluate(benchmark::State& state)
{
    BridgeBench& bench = BridgeBench::shared();
    NPObject* window = bench.view->windowScriptObject();
    NPString script{shortScript, static_cast<uint32_t>(std::strlen(shortScript))};
    for (auto _ : state) {
        NPVariant result;
        bench.browser.evaluate(bench.view->plugin(), window, &script, &result);
        benchmark::DoNotOptimize(result.value.intValue);
    }
}
BENCHMARK(BM_Evaluate);

void BM_Evaluate_Limit(benchmark::State& state)
{
    BridgeBench& bench = BridgeBench::shared();
    JSContext* cx = bench.view->context();
    const ScriptGlobal::Entry entry(*bench.view->scriptGlobal());
    JS::RootedValue result(cx);
    for (auto _ : state) {
        // Options and source text are made on each pass, so compiling is timed along with running,
        // as the evaluate call also starts from the bytes each time. Borrowed tells the engine
        // that it must not free the literal.
        JS::CompileOptions options(cx);
        JS::SourceText<mozilla::Utf8Unit> text;
        if (text.init(cx, shortScript, std::strlen(shortScript), JS::SourceOwnership::Borrowed))
            JS::Evaluate(cx, options, text, &result);
        benchmark::DoNotOptimize(result.get().asRawBits());
    }
}
BENCHMARK(BM_Evaluate_Limit);

// Both halves of the missing-function pair run this one loop and differ only in the name, so the
// gap between them is the cost of the way through the catch-all. The name is looked up on the
// global again at each call.
void callByName(const char* name, benchmark::State& state)
{
    BridgeBench& bench = BridgeBench::shared();
    JSContext* cx = bench.view->context();
    const ScriptGlobal::Entry entry(*bench.view->scriptGlobal());
    JS::RootedObject global(cx, bench.view->globalObject());
    JS::RootedValue result(cx);
    for (auto _ : state) {
        JS_CallFunctionName(cx, global, name, JS::HandleValueArray::empty(), &result);
        benchmark::DoNotOptimize(result.get().asRawBits());
    }
}

void BM_MissingFunctionHook(benchmark::State& state)
{
    callByName("missing", state);
}
BENCHMARK(BM_MissingFunctionHook);

void BM_MissingFunctionHook_Limit(benchmark::State& state)
{
    callByName("plain", state);
}
BENCHMARK(BM_MissingFunctionHook_Limit);

void BM_DottedHostCall(benchmark::State& state)
{
    BridgeBench& bench = BridgeBench::shared();
    // The argument array is built before timing; splitting the path and converting values remain
    // inside the loop.
    const HostValue arguments = HostValue::array({HostValue::numberWithInt(1)});
    size_t iteration = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(bench.view->invokeFunctionWithArguments("a.b.c", arguments));
        bench.trimLog(++iteration);
    }
}
BENCHMARK(BM_DottedHostCall);

// The plug-in's own calls without the bridge: its object, two property reads and the invoke,
// each object released.
void BM_DottedHostCall_Limit(benchmark::State& state)
{
    BridgeBench& bench = BridgeBench::shared();
    const NPIdentifier a = browserTable().getstringidentifier("a");
    const NPIdentifier b = browserTable().getstringidentifier("b");
    const NPIdentifier c = browserTable().getstringidentifier("c");
    NPVariant argument;
    setInt(argument, 1);
    size_t iteration = 0;
    for (auto _ : state) {
        NPObject* root = nullptr;
        // The object comes back with a reference that belongs to the caller, and so do the two
        // objects read through getProperty. All three are given back at the end of the pass, or
        // their counts would grow with every iteration.
        bench.package->NPP_GetValue()(bench.view->plugin(), NPPVpluginScriptableNPObject, &root);
        NPVariant first, second, result;
        // Calls go straight through the object's class table, so none of the browser's own
        // functions stand between the loop and the plug-in.
        root->_class->getProperty(root, a, &first);
        NPObject* objectA = first.value.objectValue;
        objectA->_class->getProperty(objectA, b, &second);
        NPObject* objectB = second.value.objectValue;
        objectB->_class->invoke(objectB, c, &argument, 1, &result);
        // The string pointer is read before the variant is released, since the release frees the
        // characters.
        benchmark::DoNotOptimize(result.value.stringValue.UTF8Characters);
        browserTable().releasevariantvalue(&result);
        browserTable().releaseobject(objectB);
        browserTable().releaseobject(objectA);
        browserTable().releaseobject(root);
        bench.trimLog(++iteration);
    }
}
BENCHMARK(BM_DottedHostCall_Limit);

} // namespace
