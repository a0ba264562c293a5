#include "script/ScriptEngine.h"

#include "script/ScriptGlobal.h"

#include <Vantorel/Cocoa/NSThread.h>

#include <js/Initialization.h>
#include <js/Stack.h>

#include <cstdlib>
#include <vector>

namespace {

enum class Phase { NotStarted, Initialised, ShutDown };

struct EngineState {
    Phase phase = Phase::NotStarted;
    JSContext* context = nullptr;
    bool contextReady = false;
    std::vector<ScriptGlobal*> globals;
    bool failNext[3] = {};
};

// Never destroyed: globals of views that outlive static destruction still find it.
EngineState& state()
{
    static EngineState* engine = new EngineState;
    return *engine;
}

void shutDownAtExit()
{
    ScriptEngine::shutDown();
}

// The engine runs without a JIT, as the design has it: scripts are the hostile movies' own, and
// an interpreter-only engine keeps them out of executable memory.
bool initialiseProcess()
{
    JS::DisableJitBackend();
    if (!JS_Init())
        return false;
    std::atexit(shutDownAtExit);
    return true;
}

bool readyContext(JSContext* cx)
{
    if (!JS::InitSelfHostedCode(cx))
        return false;
    JS_SetNativeStackQuota(cx, ScriptEngine::nativeStackQuota);
    // Without this the last-ditch collection runs at most once a minute, and under the small heap
    // cap making and dropping globals fails now and then.
    JS_SetGCParameter(cx, JSGC_MIN_LAST_DITCH_GC_PERIOD, 0);
    return true;
}

} // namespace

const char* ScriptEngine::failureReason(Stage stage)
{
    switch (stage) {
    case Stage::Runtime:
        return "error creating JavaScript runtime";
    case Stage::Context:
        return "error creating JavaScript context";
    case Stage::Global:
        return "error creating JavaScript global object";
    }
    return "";
}

JSRuntime* ScriptEngine::runtime()
{
    EngineState& engine = state();
    if (!NSThread::isMainThread() || engine.phase == Phase::ShutDown || takeFailureForTesting(Stage::Runtime))
        return nullptr;
    if (!engine.context) {
        if (engine.phase == Phase::NotStarted) {
            if (!initialiseProcess())
                return nullptr;
            engine.phase = Phase::Initialised;
        }
        engine.context = JS_NewContext(maximumHeapBytes);
        if (!engine.context)
            return nullptr;
    }
    return JS_GetRuntime(engine.context);
}

JSContext* ScriptEngine::context()
{
    if (!runtime() || takeFailureForTesting(Stage::Context))
        return nullptr;
    EngineState& engine = state();
    if (!engine.contextReady) {
        if (!readyContext(engine.context))
            return nullptr;
        engine.contextReady = true;
    }
    return engine.context;
}

JSContext* ScriptEngine::runningContext()
{
    EngineState& engine = state();
    return engine.contextReady && NSThread::isMainThread() ? engine.context : nullptr;
}

void ScriptEngine::shutDown()
{
    EngineState& engine = state();
    if (engine.phase != Phase::Initialised || !NSThread::isMainThread())
        return;
    // Detaching removes the global from the list.
    while (!engine.globals.empty())
        engine.globals.back()->teardown();
    if (engine.context)
        JS_DestroyContext(engine.context);
    engine.context = nullptr;
    engine.contextReady = false;
    JS_ShutDown();
    engine.phase = Phase::ShutDown;
}

void ScriptEngine::addGlobal(ScriptGlobal* global)
{
    state().globals.push_back(global);
}

void ScriptEngine::removeGlobal(ScriptGlobal* global)
{
    auto& globals = state().globals;
    std::erase(globals, global);
}

void ScriptEngine::failNextAttemptForTesting(Stage stage)
{
    state().failNext[static_cast<int>(stage)] = true;
}

bool ScriptEngine::takeFailureForTesting(Stage stage)
{
    bool& flag = state().failNext[static_cast<int>(stage)];
    const bool fail = flag;
    flag = false;
    return fail;
}
