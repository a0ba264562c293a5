#include <Vantorel/System/StandInRecord.h>

/* Plain atomics: stand-ins run on any thread, also while the process exits. */
static uint64_t callCounts[kVNLStandInFunctionCount];

static int isKnown(VNLStandInFunction function)
{
    /* The cast turns a negative value into a huge one, so one comparison refuses both ends before
       callCounts is indexed. */
    return (unsigned)function < (unsigned)kVNLStandInFunctionCount;
}

uint64_t VNLStandInCallCount(VNLStandInFunction function)
{
    return isKnown(function) ? __atomic_load_n(&callCounts[function], __ATOMIC_RELAXED) : 0;
}

void VNLStandInResetCallCounts(void)
{
    for (int i = 0; i < kVNLStandInFunctionCount; ++i)
        __atomic_store_n(&callCounts[i], 0, __ATOMIC_RELAXED);
}

void VNLStandInRecordCall(VNLStandInFunction function)
{
    if (isKnown(function))
        __atomic_add_fetch(&callCounts[function], 1, __ATOMIC_RELAXED);
}
