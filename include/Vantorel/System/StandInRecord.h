/*
 * What reached the stand-ins' own code. Each stand-in counts its calls when its body runs, so a
 * test tells a call that a patch kept away from a function from one that got through.
 */
#ifndef VANTOREL_SYSTEM_STANDINRECORD_H
#define VANTOREL_SYSTEM_STANDINRECORD_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef enum VNLStandInFunction {
    kVNLSetThemeCursor,
    kVNLAudioComponentInstanceNew,
    kVNLAudioComponentInstanceDispose,
    kVNLAudioOutputUnitStart,
    kVNLAudioOutputUnitStop,
    kVNLAudioUnitSetParameter,
    kVNLAudioUnitGetParameter,
    kVNLSndNewChannel,
    kVNLSndDisposeChannel,
    kVNLSndDoCommand,
    kVNLSndDoImmediate,
    kVNLFSPathMakeRef,
    kVNLFSMakeFSRefUnicode,
    kVNLFSRefMakePath,
    kVNLFSCreateDirectoryUnicode,
    kVNLStandInFunctionCount
} VNLStandInFunction;

/* Calls whose body ran since the process started or the last reset; 0 for an unknown function. */
uint64_t VNLStandInCallCount(VNLStandInFunction function);
void VNLStandInResetCallCounts(void);

/* Counts one call; each stand-in makes it first thing in its body. */
void VNLStandInRecordCall(VNLStandInFunction function);

#ifdef __cplusplus
}
#endif

#endif
