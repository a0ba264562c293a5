/*
 * Stands in for the one audio output component and keeps the state of its units without playing
 * sound. Instances live in a handle registry, and the calls reach a record through callbacks the
 * registry runs, so an unknown or disposed handle is answered with an error. Setting the volume
 * first tells an optional observer, whose function and context are kept as a pair under their own
 * lock.
 */
#include <Vantorel/System/AudioUnit.h>

#include <Vantorel/System/FunctionPatch.h>
#include <Vantorel/System/StandInRecord.h>

#include "HandleRegistry.h"

#include <stdlib.h>

/* A new unit is stopped and at full volume, 1.0. */
struct ComponentInstanceRecord {
    int running;
    AudioUnitParameterValue volume;
};

/* The address stands for the one output component; nothing reads through it. */
static const char outputComponent;
static VNLHandleRegistry units = VNL_HANDLE_REGISTRY_INITIALIZER;

static struct {
    VNLAudioUnitParameterObserver observer;
    void* context;
} parameterObserver;
static pthread_mutex_t observerLock = PTHREAD_MUTEX_INITIALIZER;

AudioComponent AudioComponentFindNext(AudioComponent inComponent, const AudioComponentDescription* inDesc)
{
    /* There is a single component, so a search that continues from an earlier result finds nothing
       more, and a loop over the components ends after one step. Of the description, just the type
       is compared. */
    if (inComponent || !inDesc || inDesc->componentType != kAudioUnitType_Output)
        return NULL;
    return (AudioComponent)&outputComponent;
}

OSStatus AudioComponentInstanceNew(AudioComponent inComponent, AudioComponentInstance* outInstance)
{
    VNLStandInRecordCall(kVNLAudioComponentInstanceNew);
    if (!outInstance)
        return paramErr;
    *outInstance = NULL;
    if (inComponent != (AudioComponent)&outputComponent)
        return badComponentInstance;
    struct ComponentInstanceRecord* unit = calloc(1, sizeof *unit);
    if (!unit)
        return memFullErr;
    unit->volume = 1.0f;
    /* The record's own address is both the handle and the registered value. Until this succeeds
       the record belongs to this function, which frees it on failure. */
    if (!VNLHandleRegistryAdd(&units, unit, unit)) {
        free(unit);
        return memFullErr;
    }
    *outInstance = unit;
    return noErr;
}

OSStatus AudioComponentInstanceDispose(AudioComponentInstance inInstance)
{
    VNLStandInRecordCall(kVNLAudioComponentInstanceDispose);
    /* Removal comes before the free, so no later call can find the record. What is freed is the
       registry's answer, not the caller's handle, so an unknown handle frees nothing. */
    struct ComponentInstanceRecord* unit = VNLHandleRegistryRemove(&units, inInstance);
    if (!unit)
        return badComponentInstance;
    free(unit);
    return noErr;
}

/* Serves both start and stop: the context points to the new running value, 1 or 0. */
static void startUnit(void* record, void* context)
{
    ((struct ComponentInstanceRecord*)record)->running = *(const int*)context;
}

VNL_PATCHABLE OSStatus AudioOutputUnitStart(AudioUnit ci)
{
    VNLStandInRecordCall(kVNLAudioOutputUnitStart);
    int running = 1;
    return VNLHandleRegistryUse(&units, ci, startUnit, &running) ? noErr : badComponentInstance;
}

VNL_PATCHABLE OSStatus AudioOutputUnitStop(AudioUnit ci)
{
    VNLStandInRecordCall(kVNLAudioOutputUnitStop);
    int running = 0;
    return VNLHandleRegistryUse(&units, ci, startUnit, &running) ? noErr : badComponentInstance;
}

/* The checks run in a fixed order, parameter, then scope, then element, so a request wrong in
   several ways reports the first of them. */
static OSStatus checkParameter(AudioUnitParameterID inID, AudioUnitScope inScope, AudioUnitElement inElement)
{
    if (inID != kHALOutputParam_Volume)
        return kAudioUnitErr_InvalidParameter;
    if (inScope != kAudioUnitScope_Global && inScope != kAudioUnitScope_Output)
        return kAudioUnitErr_InvalidScope;
    return inElement == 0 ? noErr : kAudioUnitErr_InvalidElement;
}

static void setVolume(void* record, void* context)
{
    ((struct ComponentInstanceRecord*)record)->volume = *(const AudioUnitParameterValue*)context;
}

/* Lets AudioUnitSetParameter ask whether a handle is known without touching its record. */
static void ignoreRecord(void* record, void* context)
{
    (void)record;
    (void)context;
}

static void getVolume(void* record, void* context)
{
    *(AudioUnitParameterValue*)context = ((struct ComponentInstanceRecord*)record)->volume;
}

static void notifyObserver(AudioUnit unit, AudioUnitParameterID parameter, AudioUnitParameterValue value)
{
    /* The pair is copied under the lock and called after it is released. An observer may therefore
       install another observer; calling it with the lock held would deadlock there. */
    pthread_mutex_lock(&observerLock);
    VNLAudioUnitParameterObserver observer = parameterObserver.observer;
    void* context = parameterObserver.context;
    pthread_mutex_unlock(&observerLock);
    if (observer)
        observer(unit, parameter, value, context);
}

OSStatus AudioUnitSetParameter(AudioUnit inUnit, AudioUnitParameterID inID, AudioUnitScope inScope,
                               AudioUnitElement inElement, AudioUnitParameterValue inValue,
                               UInt32 inBufferOffsetInFrames)
{
    (void)inBufferOffsetInFrames;
    VNLStandInRecordCall(kVNLAudioUnitSetParameter);
    OSStatus status = checkParameter(inID, inScope, inElement);
    /* An unknown handle outranks a bad parameter, so the status worked out above is held back
       until the handle has been checked. */
    if (!VNLHandleRegistryUse(&units, inUnit, ignoreRecord, NULL))
        return badComponentInstance;
    if (status != noErr)
        return status;
    /* The observer runs before the value is stored and outside the registry's callback. If it asks
       for the volume, it still gets the old one. */
    notifyObserver(inUnit, inID, inValue);
    /* Disposed of by the observer meanwhile: refused like any unknown handle. */
    if (!VNLHandleRegistryUse(&units, inUnit, setVolume, &inValue))
        return badComponentInstance;
    return noErr;
}

OSStatus AudioUnitGetParameter(AudioUnit inUnit, AudioUnitParameterID inID, AudioUnitScope inScope,
                               AudioUnitElement inElement, AudioUnitParameterValue* outValue)
{
    VNLStandInRecordCall(kVNLAudioUnitGetParameter);
    AudioUnitParameterValue value = 0;
    /* The volume is copied out before the arguments are checked, which also tests the handle
       first. The caller's variable is written only on success. */
    if (!VNLHandleRegistryUse(&units, inUnit, getVolume, &value))
        return badComponentInstance;
    OSStatus status = checkParameter(inID, inScope, inElement);
    if (status != noErr)
        return status;
    if (!outValue)
        return paramErr;
    *outValue = value;
    return noErr;
}

static void readRunning(void* record, void* context)
{
    *(int*)context = ((struct ComponentInstanceRecord*)record)->running;
}

Boolean VNLAudioUnitIsRunning(AudioUnit unit)
{
    /* An unknown handle leaves this at 0 and so reads as not running. */
    int running = 0;
    VNLHandleRegistryUse(&units, unit, readRunning, &running);
    return running != 0;
}

void VNLSetAudioUnitParameterObserver(VNLAudioUnitParameterObserver observer, void* context)
{
    pthread_mutex_lock(&observerLock);
    parameterObserver.observer = observer;
    parameterObserver.context = context;
    pthread_mutex_unlock(&observerLock);
}
