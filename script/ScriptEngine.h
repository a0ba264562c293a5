// The process's one script engine: SpiderMonkey allows one context per thread, so every scripting
// view shares one context on the main thread and has a global of its own (ScriptGlobal). The
// engine starts on the first request, in two stages (the runtime, then the context ready for
// globals), and shuts down at exit after every global has let go of it. A failed stage answers
// null and is tried again at the next request; after shutDown() every request fails.
#pragma once

#include <jsapi.h>

#include <cstddef>
#include <cstdint>

class ScriptGlobal;

class ScriptEngine {
public:
    // The stages a scripting view builds, each with the reason of its VNLException.
    enum class Stage { Runtime, Context, Global };
    static const char* failureReason(Stage stage);

    // The heap size at which the engine collects, for all views together.
    static constexpr uint32_t maximumHeapBytes = 8 * 1024 * 1024;
    // Native stack the engine may use before a script fails with "too much recursion".
    static constexpr size_t nativeStackQuota = 1024 * 1024;

    // The runtime of the shared context; null off the main thread, after shutDown() or when the
    // engine cannot start.
    static JSRuntime* runtime();
    // The shared context, ready for globals; null as runtime() is, or when it cannot be readied.
    static JSContext* context();
    // The context when the engine runs, without starting it.
    static JSContext* runningContext();

    // Detaches every live global, then destroys the context and shuts the engine down. Runs at
    // exit by itself; tests call it from their environment.
    static void shutDown();

    // Globals register so that shutDown() can detach them first.
    static void addGlobal(ScriptGlobal* global);
    static void removeGlobal(ScriptGlobal* global);

    // Test seam: the next request of that stage fails as if the engine had refused it, also when
    // the engine already runs.
    static void failNextAttemptForTesting(Stage stage);
    static bool takeFailureForTesting(Stage stage);
};
