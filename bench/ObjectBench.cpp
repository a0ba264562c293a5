// Making and dropping an NPRuntime object of a class without allocate, against the allocation it
// stands on.
#include "BrowserTable.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

void BM_CreateReleaseObject(benchmark::State& state)
{
    NPClass plain{};
    plain.structVersion = NP_CLASS_STRUCT_VERSION;
    for (auto _ : state) {
        NPObject* object = browserTable().createobject(nullptr, &plain);
        benchmark::DoNotOptimize(object);
        browserTable().releaseobject(object);
    }
}
BENCHMARK(BM_CreateReleaseObject);

void BM_CreateReleaseObject_Limit(benchmark::State& state)
{
    for (auto _ : state) {
        void* block = std::malloc(sizeof(NPObject));
        benchmark::DoNotOptimize(block);
        std::free(block);
    }
}
BENCHMARK(BM_CreateReleaseObject_Limit);

} // namespace
