/*
 * Remembers the last theme cursor that was set, refusing indexes past the last known one.
 */
#include <Vantorel/System/Appearance.h>

#include <Vantorel/System/FunctionPatch.h>
#include <Vantorel/System/StandInRecord.h>

static ThemeCursor currentCursor = kThemeArrowCursor;

VNL_PATCHABLE OSStatus SetThemeCursor(ThemeCursor inCursor)
{
    VNLStandInRecordCall(kVNLSetThemeCursor);
    if (inCursor > kThemePoofCursor)
        return themeBadCursorIndexErr;
    /* Relaxed order is enough because the cursor is a single value that guards no other data. */
    __atomic_store_n(&currentCursor, inCursor, __ATOMIC_RELAXED);
    return noErr;
}

ThemeCursor VNLCurrentThemeCursor(void)
{
    return __atomic_load_n(&currentCursor, __ATOMIC_RELAXED);
}
