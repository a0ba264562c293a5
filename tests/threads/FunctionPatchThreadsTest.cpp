// Patching while other threads call the functions being patched. A thread that stands at the
// entry when the jump lands must run either the old two-byte instruction or the jump, never a
// part of each.
#include "PatchableCode.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// Exported, so that the patcher finds their starts in the dynamic symbol table.
template <int N>
VNL_PATCHABLE int patchTarget(int x)
{
    return x * 2 + N;
}

namespace {

constexpr int targetCount = 64;
constexpr int callerCount = 4;
constexpr int patchedOffset = 1000;

using Target = int (*)(int);

std::array<Target, targetCount> reentries{};

template <int N>
int patchReplacement(int x)
{
    return std::atomic_ref<Target>(reentries[N]).load(std::memory_order_acquire)(x) + patchedOffset;
}

template <int... N>
std::array<std::pair<Target, Target>, targetCount> makeTargets(std::integer_sequence<int, N...>)
{
    return {std::pair<Target, Target>{patchTarget<N>, patchReplacement<N>}...};
}

const auto targets = makeTargets(std::make_integer_sequence<int, targetCount>());

TEST(FunctionPatchThreads, CallersSeeTheOriginalOrTheReplacementAndNothingElse)
{
    std::vector<Target> functions;
    for (const auto& [target, replacement] : targets)
        functions.push_back(target);
    ASSERT_EQ(patchable::prepare<int(int)>(functions), targetCount) << [&] {
        std::string unprepared;
        for (int n = 0; n < targetCount; ++n) {
            const auto bytes = patchable::padAndEntry(functions[n]);
            if (bytes[14] != 0x66)
                unprepared += " " + std::to_string(n) + "@" + std::to_string(patchable::addressOf(functions[n]) % 64)
                    + "=" + std::to_string(bytes[0]) + "," + std::to_string(bytes[14]) + "," + std::to_string(bytes[15]);
        }
        return "unprepared:" + unprepared;
    }();

    std::atomic<bool> patching{true};
    std::atomic<int> wrongAnswers{0};
    std::vector<std::thread> callers;
    for (int t = 0; t < callerCount; ++t) {
        callers.emplace_back([&, t] {
            // Once a caller saw a function patched it must never see it unpatched again.
            std::array<bool, targetCount> seenPatched{};
            for (int round = 0; patching.load(std::memory_order_relaxed) || round < 2; ++round) {
                for (int n = 0; n < targetCount; ++n) {
                    const int x = round + t;
                    const int answer = targets[n].first(x);
                    const bool patched = answer == x * 2 + n + patchedOffset;
                    if ((!patched && answer != x * 2 + n) || (seenPatched[n] && !patched))
                        wrongAnswers.fetch_add(1);
                    seenPatched[n] = seenPatched[n] || patched;
                }
            }
        });
    }
    for (int n = 0; n < targetCount; ++n) {
        std::this_thread::yield();
        EXPECT_EQ(patchable::patch<int(int)>(targets[n].first, targets[n].second, &reentries[n]), err_none) << n;
    }
    patching = false;
    for (std::thread& caller : callers)
        caller.join();
    EXPECT_EQ(wrongAnswers.load(), 0);
    for (int n = 0; n < targetCount; ++n)
        EXPECT_EQ(targets[n].first(1), 2 + n + patchedOffset) << n;
}

} // namespace
