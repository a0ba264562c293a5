/*
 * Audio output units, as a model: there is no sound device behind them. A unit remembers whether
 * it runs and its volume parameter; handles that were never made or were disposed of are refused
 * with badComponentInstance, never read through.
 */
#ifndef VANTOREL_SYSTEM_AUDIOUNIT_H
#define VANTOREL_SYSTEM_AUDIOUNIT_H

#include <Vantorel/System/MacTypes.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct OpaqueAudioComponent* AudioComponent;
typedef struct ComponentInstanceRecord* AudioComponentInstance;
typedef AudioComponentInstance AudioUnit;
typedef UInt32 AudioUnitParameterID;
typedef UInt32 AudioUnitScope;
typedef UInt32 AudioUnitElement;
typedef Float32 AudioUnitParameterValue;

typedef struct AudioComponentDescription {
    OSType componentType;
    OSType componentSubType;
    OSType componentManufacturer;
    UInt32 componentFlags;
    UInt32 componentFlagsMask;
} AudioComponentDescription;

enum {
    kAudioUnitType_Output = 0x61756F75, /* 'auou' */
    kAudioUnitScope_Global = 0,
    kAudioUnitScope_Input = 1,
    kAudioUnitScope_Output = 2,
    /* The output unit's volume, 0.0 to 1.0 (the model stores any value). */
    kHALOutputParam_Volume = 14
};

enum {
    kAudioUnitErr_InvalidScope = -10866,
    kAudioUnitErr_InvalidElement = -10877,
    kAudioUnitErr_InvalidParameter = -10878,
    badComponentInstance = (OSStatus)0x80008001
};

/* The one output component, for a description of type kAudioUnitType_Output; NULL after it or
   for any other description. */
AudioComponent AudioComponentFindNext(AudioComponent inComponent, const AudioComponentDescription* inDesc);

/* A new stopped unit at volume 1.0; memFullErr when the process holds too many. */
OSStatus AudioComponentInstanceNew(AudioComponent inComponent, AudioComponentInstance* outInstance);
OSStatus AudioComponentInstanceDispose(AudioComponentInstance inInstance);

/* Patchable. */
OSStatus AudioOutputUnitStart(AudioUnit ci);
OSStatus AudioOutputUnitStop(AudioUnit ci);

/* The volume parameter only, in the global or output scope, element 0. */
OSStatus AudioUnitSetParameter(AudioUnit inUnit, AudioUnitParameterID inID, AudioUnitScope inScope,
                               AudioUnitElement inElement, AudioUnitParameterValue inValue,
                               UInt32 inBufferOffsetInFrames);
OSStatus AudioUnitGetParameter(AudioUnit inUnit, AudioUnitParameterID inID, AudioUnitScope inScope,
                               AudioUnitElement inElement, AudioUnitParameterValue* outValue);

/* Whether the unit is started (0 for an unknown handle). */
Boolean VNLAudioUnitIsRunning(AudioUnit unit);

/* Called with each parameter value a unit is about to take (after the checks, before the value
   is stored), on the caller's thread, outside the model's lock; NULL removes it. For tests that
   act inside a call of the audio system, as another thread could. */
typedef void (*VNLAudioUnitParameterObserver)(AudioUnit unit, AudioUnitParameterID parameter,
                                              AudioUnitParameterValue value, void* context);
void VNLSetAudioUnitParameterObserver(VNLAudioUnitParameterObserver observer, void* context);

#ifdef __cplusplus
}
#endif

#endif
