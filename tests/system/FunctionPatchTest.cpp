// The patcher on functions with a patchable entry: the system library's own stand-ins and
// functions of this test, whose entries the test prepares itself.
#include <Vantorel/System/Appearance.h>
#include <Vantorel/System/FunctionPatch.h>
#include <Vantorel/System/StandInRecord.h>

#include "PatchableCode.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <array>
#include <cstdint>
#include <cstring>

// Exported, so that the patcher finds their starts as it finds the system library's.
extern "C" VNL_PATCHABLE int tripled(int x) { return 3 * x; }
// Has a pad like tripled, but is left out of the list given to prepare, so its entry stays as
// compiled and serves as the unprepared case.
extern "C" VNL_PATCHABLE int unprepared(int x) { return x + 7; }
// noipa stops the compiler from inlining the function or working out its result at the call, so a
// call in a test really runs its entry.
extern "C" __attribute__((noipa)) int withoutPad(int x) { return x - 1; }

namespace {

using Function = int (*)(int);

// Set by the patch. The replacement has to go through it to reach the original code, since calling
// tripled by name would come back to the replacement without end.
Function tripledReentry = nullptr;
int replacedTripled(int x) { return tripledReentry(x) + 1000; }
// Used where a patch has to be refused. Were it installed by mistake, tripled(2) would answer -2
// and not 6.
int replacement(int x) { return -x; }

using patchable::padAndEntry;
using patchable::patch;

class FunctionPatch : public testing::Test {
protected:
    // Runs once, before the first test of the suite, because a patch of tripled is accepted only
    // after its entry is prepared.
    static void SetUpTestSuite()
    {
        patchable::prepare<int(int)>({tripled});
    }
};

TEST_F(FunctionPatch, TheLibraryPreparesItsEntriesWhenItLoads)
{
    // The first 14 bytes are the pad before the function and the last two are its entry. 66 90 is
    // one two-byte NOP, so no thread can stand between its bytes, as it could between two single
    // 90s.
    const auto bytes = padAndEntry(SetThemeCursor);
    for (size_t i = 0; i < 14; ++i)
        EXPECT_EQ(bytes[i], 0x90) << i;
    EXPECT_EQ(bytes[14], 0x66);
    EXPECT_EQ(bytes[15], 0x90);
    // The test's own unprepared function keeps the compiler's two one-byte NOPs.
    const auto own = padAndEntry(unprepared);
    EXPECT_EQ(own[14], 0x90);
    EXPECT_EQ(own[15], 0x90);
}

TEST_F(FunctionPatch, RedirectsEveryCallAndTheReentryBehavesAsTheOriginal)
{
    // Taken before the patch, as a plug-in keeps a pointer it looked up at load.
    volatile Function saved = tripled;
    // The expected results follow from 3 * x: the re-entry gives 15 for 5, the patched function 15
    // + 1000, and the saved pointer -6 + 1000 = 994 for -2. The pointer is volatile so that the
    // compiler cannot turn its call into a direct one.
    ASSERT_EQ(patch<int(int)>(tripled, replacedTripled, &tripledReentry), err_none);
    ASSERT_NE(tripledReentry, nullptr);
    EXPECT_EQ(tripledReentry(5), 15);
    EXPECT_EQ(tripled(5), 1015);
    EXPECT_EQ(saved(-2), 994);
}

TEST_F(FunctionPatch, RedirectsCallsFromAnyCodeOfTheProcess)
{
    // Static, so that the lambda can use it without a capture; a lambda with captures would not
    // convert to a plain function pointer.
    static OSStatus (*reentry)(ThemeCursor) = nullptr;
    auto replaced = [](ThemeCursor cursor) -> OSStatus { return cursor == 9 ? noErr : reentry(cursor); };
    ASSERT_EQ(patch<OSStatus(ThemeCursor)>(SetThemeCursor, replaced, &reentry), err_none);
    // Looks the function up by name, as separately loaded code would, and has to arrive at the
    // same patched entry.
    auto* looked = reinterpret_cast<OSStatus (*)(ThemeCursor)>(dlsym(RTLD_DEFAULT, "SetThemeCursor"));
    ASSERT_NE(looked, nullptr);
    // Cursor 9 is answered by the replacement, so neither the count nor the current cursor may
    // move. Cursor 8 goes on through the re-entry and raises the count by exactly one.
    const uint64_t reached = VNLStandInCallCount(kVNLSetThemeCursor);
    EXPECT_EQ(looked(9), noErr);
    EXPECT_EQ(SetThemeCursor(9), noErr);
    EXPECT_EQ(VNLStandInCallCount(kVNLSetThemeCursor), reached);
    EXPECT_EQ(VNLCurrentThemeCursor(), kThemeArrowCursor);
    EXPECT_EQ(SetThemeCursor(8), noErr);
    EXPECT_EQ(VNLCurrentThemeCursor(), kThemeClosedHandCursor);
    EXPECT_EQ(VNLStandInCallCount(kVNLSetThemeCursor), reached + 1);
}

TEST_F(FunctionPatch, RefusesWhatItCannotPatchAndChangesNothing)
{
    // Two bytes past the entry: an address in a known function that is not its start.
    auto* insideTripled = reinterpret_cast<void*>(patchable::addressOf(tripled) + 2);
    struct Case {
        const char* what;
        void* function;
        const void* replacementFunction;
        bool withReentry;
        mach_error_t expected;
    } cases[] = {
        {"no function", nullptr, reinterpret_cast<const void*>(replacement), true, err_cannot_override},
        {"no replacement", reinterpret_cast<void*>(tripled), nullptr, true, err_cannot_override},
        {"no re-entry pointer", reinterpret_cast<void*>(tripled), reinterpret_cast<const void*>(replacement), false,
         err_cannot_override},
        {"inside a function", insideTripled, reinterpret_cast<const void*>(replacement), true, err_cannot_override},
        {"no pad", reinterpret_cast<void*>(withoutPad), reinterpret_cast<const void*>(replacement), true,
         err_not_patchable},
        {"entry not prepared", reinterpret_cast<void*>(unprepared), reinterpret_cast<const void*>(replacement), true,
         err_not_patchable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A null function has no bytes to read and the inside address is no entry, so tripled is
        // inspected for both.
        auto* inspected = reinterpret_cast<int (*)(int)>(c.function == insideTripled || !c.function ? reinterpret_cast<void*>(tripled) : c.function);
        const auto before = padAndEntry(inspected);
        // Null beforehand, so the check after the call shows that a refusal does not write it.
        void* reentry = nullptr;
        EXPECT_EQ(mach_override_ptr(c.function, c.replacementFunction, c.withReentry ? &reentry : nullptr), c.expected);
        EXPECT_EQ(reentry, nullptr);
        EXPECT_EQ(padAndEntry(inspected), before);
    }
    // Unpatched results: 3 * 2, 2 + 7 and 2 - 1.
    EXPECT_EQ(tripled(2), 6);
    EXPECT_EQ(unprepared(2), 9);
    EXPECT_EQ(withoutPad(2), 1);
}

TEST_F(FunctionPatch, RefusesASecondPatchOfAFunction)
{
    ASSERT_EQ(patch<int(int)>(tripled, replacedTripled, &tripledReentry), err_none);
    // Taken after the first patch, so the refused second one is measured against the patched
    // bytes, not the original ones.
    const auto patched = padAndEntry(tripled);
    void* second = nullptr;
    EXPECT_EQ(mach_override_ptr(reinterpret_cast<void*>(tripled), reinterpret_cast<const void*>(replacement), &second),
              err_not_patchable);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(padAndEntry(tripled), patched);
    // 3 + 1000 shows the first replacement still in place; the second would have answered -1.
    EXPECT_EQ(tripled(1), 1003);
}

TEST_F(FunctionPatch, PreparesOnlyPadsThatAreStillTheCompilers)
{
    // Without a pad, the bytes before this entry are not free to change, so they are compared
    // before and after.
    const auto before = padAndEntry(withoutPad);
    // tripled is prepared already; the function without a pad has code where the pad would be.
    EXPECT_EQ(patchable::prepare<int(int)>({withoutPad, tripled}), 0);
    EXPECT_EQ(padAndEntry(withoutPad), before);
    // An empty range is valid and prepares nothing.
    EXPECT_EQ(VNLPreparePatchableEntries(nullptr, nullptr), 0);
}

} // namespace
