// Converting arrays of integers between the engine and host values, against the engine calls the
// conversions stand on: a loop of JS_GetElement into a vector, and JS::NewArrayObject with one
// JS_DefineElement per element.
#include "script/ScriptEngine.h"
#include "script/ScriptGlobal.h"
#include "script/ScriptValueConverter.h"

#include <benchmark/benchmark.h>
#include <js/Array.h>
#include <js/CompilationAndEvaluation.h>
#include <js/SourceText.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// One realm for every benchmark of the run. The heap cap is raised: an array of 2^20 integers
// alone is as large as the 8 MiB the views share.
struct BenchRealm {
    // The entry is kept for the whole run, so each benchmark finds this realm current without
    // entering it. It is declared after global because it refers to it and must go first if the
    // struct is ever destroyed.
    JSContext* cx;
    std::unique_ptr<ScriptGlobal> global;
    std::unique_ptr<ScriptGlobal::Entry> entry;

    BenchRealm() : cx(ScriptEngine::context())
    {
        // The cap has to be raised before the first large array is built.
        JS_SetGCParameter(cx, JSGC_MAX_BYTES, 512u * 1024 * 1024);
        global = ScriptGlobal::create(cx, nullptr);
        entry = std::make_unique<ScriptGlobal::Entry>(*global);
    }

    static BenchRealm& shared()
    {
        static BenchRealm* realm = new BenchRealm;
        return *realm;
    }

    // A script array [0, 1, ..., count - 1], kept alive by a global variable.
    JSObject* integers(int64_t count)
    {
        // For a count of 3 the script fills a with 0, 1, 2, and the closing a makes the array the
        // script's value. A later call rebinds the variable, so the earlier array then lives only
        // as long as something else roots it.
        const std::string source = "var a = new Array(" + std::to_string(count) + "); for (var i = 0; i < a.length; ++i) a[i] = i; a";
        JS::CompileOptions options(cx);
        JS::SourceText<mozilla::Utf8Unit> text;
        JS::RootedValue result(cx);
        if (!text.init(cx, source.data(), source.size(), JS::SourceOwnership::Borrowed) || !JS::Evaluate(cx, options, text, &result))
            return nullptr;
        // This is a bare pointer, so callers put it in a root at once, before another engine call
        // can move the array.
        return &result.toObject();
    }
};

HostValue hostIntegers(int64_t count)
{
    HostValue array = HostValue::array();
    for (int32_t i = 0; i < count; ++i)
        array.addObject(HostValue::numberWithInt(i));
    return array;
}

void BM_ScriptArrayToHost(benchmark::State& state)
{
    BenchRealm& realm = BenchRealm::shared();
    JS::RootedValue array(realm.cx, JS::ObjectValue(*realm.integers(state.range(0))));
    for (auto _ : state) {
        // The host array is created and destroyed within each pass, so freeing its elements is
        // part of the time.
        HostValue host = ScriptValueConverter::convertJSValToNSObject(array, realm.cx);
        benchmark::DoNotOptimize(host.count());
    }
}
BENCHMARK(BM_ScriptArrayToHost)->Arg(16384)->Arg(1048576)->Unit(benchmark::kMicrosecond);

void BM_ScriptArrayToHost_Limit(benchmark::State& state)
{
    BenchRealm& realm = BenchRealm::shared();
    JS::RootedObject array(realm.cx, realm.integers(state.range(0)));
    JS::RootedValue element(realm.cx);
    for (auto _ : state) {
        uint32_t length = 0;
        JS::GetArrayLength(realm.cx, array, &length);
        std::vector<int32_t> values;
        // Room for all elements is taken at once, so push_back never has to move them.
        values.reserve(length);
        for (uint32_t i = 0; i < length; ++i) {
            JS_GetElement(realm.cx, array, i, &element);
            // toInt32 only reads a value already stored as an int32 and converts nothing; the
            // script's integers, at most 1048575, qualify.
            values.push_back(element.toInt32());
        }
        benchmark::DoNotOptimize(values.data());
    }
}
BENCHMARK(BM_ScriptArrayToHost_Limit)->Arg(16384)->Arg(1048576)->Unit(benchmark::kMicrosecond);

void BM_HostArrayToScript(benchmark::State& state)
{
    BenchRealm& realm = BenchRealm::shared();
    const HostValue host = hostIntegers(state.range(0));
    JS::RootedValue result(realm.cx);
    for (auto _ : state) {
        // Each result replaces the one before in the same root. The old array becomes garbage, and
        // collecting it falls into the measured time, as it does in the limit.
        ScriptValueConverter::convertNSObjectToJSVal(host, &result, realm.cx);
        benchmark::DoNotOptimize(result.get());
    }
}
BENCHMARK(BM_HostArrayToScript)->Arg(16384)->Arg(1048576)->Unit(benchmark::kMicrosecond);

void BM_HostArrayToScript_Limit(benchmark::State& state)
{
    BenchRealm& realm = BenchRealm::shared();
    const int64_t count = state.range(0);
    JS::RootedObject array(realm.cx);
    JS::RootedValue element(realm.cx);
    for (auto _ : state) {
        // Starting from length 0, the array grows as the elements are defined.
        array = JS::NewArrayObject(realm.cx, 0);
        for (int32_t i = 0; i < count; ++i) {
            element.setInt32(i);
            JS_DefineElement(realm.cx, array, static_cast<uint32_t>(i), element, JSPROP_ENUMERATE);
        }
        benchmark::DoNotOptimize(array.get());
    }
}
BENCHMARK(BM_HostArrayToScript_Limit)->Arg(16384)->Arg(1048576)->Unit(benchmark::kMicrosecond);

} // namespace
