// Building a scripting view's engine (its global, the window's properties, the catch-all) and
// tearing it down at willStop, against a bare JS_NewGlobalObject given the same properties
// directly.
#include <Vantorel/QZScriptingPluginView.h>

#include "script/ScriptEngine.h"

#include <benchmark/benchmark.h>

namespace {

// The resolve hooks create standard classes such as Array only when they are first looked up,
// which keeps a new global cheap. The trace hook is required for a global, as it lets the
// collector reach what the realm holds.
const JSClassOps globalOps = {
    nullptr, nullptr, nullptr, JS_NewEnumerateStandardClasses, JS_ResolveStandardClass, JS_MayResolveStandardClass,
    nullptr, nullptr, nullptr, JS_GlobalObjectTraceHook,
};
const JSClass globalClass = {
    "global", JSCLASS_GLOBAL_FLAGS, &globalOps, JS_NULL_CLASS_SPEC, JS_NULL_CLASS_EXT, JS_NULL_OBJECT_OPS,
};

bool answerUndefined(JSContext*, unsigned argc, JS::Value* vp)
{
    JS::CallArgsFromVp(argc, vp).rval().setUndefined();
    return true;
}

void BM_ScriptingViewEngine(benchmark::State& state)
{
    // Without a package there is no plug-in to start, so the loop exercises the script engine
    // alone.
    auto view = QZScriptingPluginView::create(NSMakeRect(0, 0, 10, 10), nullptr, "application/x-probe");
    for (auto _ : state) {
        // Asking for the global brings the engine up and willStop takes it down, so one pass is a
        // full cycle.
        benchmark::DoNotOptimize(view->globalObject());
        view->willStop();
    }
}
BENCHMARK(BM_ScriptingViewEngine);

void defineString(JSContext* cx, JS::HandleObject object, const char* name, const char* text)
{
    // The engine copies the text, and the root keeps the new string alive while the property is
    // defined.
    JS::RootedValue value(cx, JS::StringValue(JS_NewStringCopyZ(cx, text)));
    JS_DefineProperty(cx, object, name, value, JSPROP_ENUMERATE);
}

void BM_ScriptingViewEngine_Limit(benchmark::State& state)
{
    JSContext* cx = ScriptEngine::context();
    JS::RealmOptions options;
    // Each global gets a compartment and zone of its own, so their creation is counted in every
    // pass.
    options.creationOptions().setNewCompartmentAndZone();
    for (auto _ : state) {
        JS::RootedObject global(cx, JS_NewGlobalObject(cx, &globalClass, nullptr, JS::FireOnNewGlobalHook, options));
        // Objects and functions are created in the current realm, so it is entered before the
        // first definition. At the end of the pass it is left before the root goes, and the global
        // is then left to the collector.
        JSAutoRealm realm(cx, global);
        JS_DefineProperty(cx, global, "window", global, JSPROP_ENUMERATE);
        JS_DefineProperty(cx, global, "top", global, JSPROP_ENUMERATE);
        JS_DefineObject(cx, global, "document", nullptr, JSPROP_ENUMERATE);
        JS::RootedObject navigator(cx, JS_DefineObject(cx, global, "navigator", nullptr, JSPROP_ENUMERATE));
        defineString(cx, navigator, "appName", "VNL");
        defineString(cx, navigator, "appVersion", "2.0");
        defineString(cx, navigator, "platform", "MacIntel");
        defineString(cx, navigator, "userAgent", QZNetscapePluginView::builtInUserAgent);
        JS_DefineProperty(cx, navigator, "cookieEnabled", JS::TrueHandleValue, JSPROP_ENUMERATE);
        JS_DefineFunction(cx, global, "__noSuchMethod__", answerUndefined, 2, 0);
        benchmark::DoNotOptimize(global.get());
    }
}
BENCHMARK(BM_ScriptingViewEngine_Limit);

} // namespace
