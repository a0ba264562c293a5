// A test realm: the shared engine (started once per test process by EngineEnvironment) and one
// global standing for a view's window, whose missing-function calls are recorded.
#pragma once

#include "script/ScriptEngine.h"
#include "script/ScriptGlobal.h"
#include "script/ScriptValueConverter.h"

#include <gtest/gtest.h>
#include <js/CompilationAndEvaluation.h>
#include <js/GCAPI.h>
#include <js/SourceText.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class EngineEnvironment : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_NE(ScriptEngine::context(), nullptr); }
    void TearDown() override { ScriptEngine::shutDown(); }
};

// Every stage a view builds, with the reason its failure raises.
struct StageCase {
    ScriptEngine::Stage stage;
    const char* reason;
};

inline constexpr StageCase stageCases[] = {
    {ScriptEngine::Stage::Runtime, "error creating JavaScript runtime"},
    {ScriptEngine::Stage::Context, "error creating JavaScript context"},
    {ScriptEngine::Stage::Global, "error creating JavaScript global object"},
};

// A collection that also moves objects, so a pointer the collector does not know goes stale.
inline void collectEverything(JSContext* cx)
{
    JS::PrepareForFullGC(cx);
    JS::NonIncrementalGC(cx, JS::GCOptions::Shrink, JS::GCReason::API);
}

struct MissingCall {
    HostValue name;
    HostValue arguments;
};

class TestRealm : public ScriptGlobalClient {
public:
    TestRealm() : cx(ScriptEngine::context()), global(ScriptGlobal::create(cx, this))
    {
        if (global) {
            global->defineNoSuchMethod();
            entry = std::make_unique<ScriptGlobal::Entry>(*global);
        }
    }
    ~TestRealm() { entry.reset(); }

    // Evaluates UTF-8 source on the global; NO when it threw (the exception is cleared).
    bool evaluate(const std::string& source, JS::MutableHandleValue result)
    {
        JS::CompileOptions options(cx);
        options.setFileAndLine("test", 1);
        JS::SourceText<mozilla::Utf8Unit> text;
        if (!text.init(cx, source.data(), source.size(), JS::SourceOwnership::Borrowed))
            return false;
        const bool ok = JS::Evaluate(cx, options, text, result);
        JS_ClearPendingException(cx);
        return ok;
    }

    // The script's value as a host value (nil when it threw).
    HostValue evaluateToHost(const std::string& source)
    {
        JS::RootedValue value(cx);
        if (!evaluate(source, &value))
            return {};
        return ScriptValueConverter::convertJSValToNSObject(value, cx);
    }

    HostValue scriptDidCallMissingFunction(const HostValue& name, const HostValue& arguments) override
    {
        calls.push_back({name, arguments});
        return onCall ? onCall(name, arguments) : HostValue();
    }

    JSContext* cx;
    std::unique_ptr<ScriptGlobal> global;
    std::unique_ptr<ScriptGlobal::Entry> entry;
    std::vector<MissingCall> calls;
    std::function<HostValue(const HostValue&, const HostValue&)> onCall;
};
