// Interning a name against the plain hash-set work it stands on: a lookup of a name already
// interned, and the insert of new names.
#include "BrowserTable.h"

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_set>
#include <vector>

namespace {

std::vector<std::string> names(const char* prefix, size_t count)
{
    std::vector<std::string> result;
    for (size_t i = 0; i < count; ++i)
        result.push_back(prefix + std::to_string(i));
    return result;
}

constexpr size_t nameCount = 1024;

void BM_GetStringIdentifierInterned(benchmark::State& state)
{
    auto known = names("methodName", nameCount);
    for (const auto& name : known)
        browserTable().getstringidentifier(name.c_str());
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(browserTable().getstringidentifier(known[i].c_str()));
        i = (i + 1) % nameCount;
    }
}
BENCHMARK(BM_GetStringIdentifierInterned);

void BM_GetStringIdentifierInterned_Limit(benchmark::State& state)
{
    auto known = names("methodName", nameCount);
    std::unordered_set<std::string> set(known.begin(), known.end());
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(set.find(known[i].c_str()));
        i = (i + 1) % nameCount;
    }
}
BENCHMARK(BM_GetStringIdentifierInterned_Limit);

// New names: every iteration interns a name never seen. The process-wide set only grows, so each
// run prepares names of its own, as many as it has iterations.
constexpr size_t newNameCount = 200000;

std::vector<std::string> freshNames()
{
    static size_t run = 0;
    return names(("fresh" + std::to_string(run++) + "_").c_str(), newNameCount);
}

void BM_GetStringIdentifierNew(benchmark::State& state)
{
    auto fresh = freshNames();
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(browserTable().getstringidentifier(fresh[i++].c_str()));
}
BENCHMARK(BM_GetStringIdentifierNew)->Iterations(newNameCount);

void BM_GetStringIdentifierNew_Limit(benchmark::State& state)
{
    auto fresh = freshNames();
    // Grows across runs like the process-wide identifier set, so both insert into sets of one size.
    static std::unordered_set<std::string> set;
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(set.insert(fresh[i++].c_str()));
}
BENCHMARK(BM_GetStringIdentifierNew_Limit)->Iterations(newNameCount);

} // namespace
