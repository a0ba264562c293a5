/*
 * The part of the Carbon Event Manager that plug-ins and the framework use: event records with
 * typed parameters, an event target per window, handlers installed on targets, and the
 * conversion of a keyboard event to a classic event record.
 *
 * Events are reference counted: CreateEvent and CopyEvent give a reference the caller releases.
 * An event stored as a parameter (typeEventRef) is retained by the event that holds it.
 */
#ifndef VANTOREL_SYSTEM_CARBONEVENTS_H
#define VANTOREL_SYSTEM_CARBONEVENTS_H

#include <Vantorel/System/Events.h>
#include <Vantorel/System/MacTypes.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct OpaqueEventRef* EventRef;
typedef struct OpaqueEventTargetRef* EventTargetRef;
typedef struct OpaqueEventHandlerRef* EventHandlerRef;
typedef struct OpaqueEventHandlerCallRef* EventHandlerCallRef;
typedef const struct OpaqueCFAllocator* CFAllocatorRef;

typedef OSStatus (*EventHandlerProcPtr)(EventHandlerCallRef inHandlerCallRef, EventRef inEvent, void* inUserData);
typedef EventHandlerProcPtr EventHandlerUPP;

/* Seconds since system start-up, the clock of TickCount. */
typedef double EventTime;
typedef uint32_t EventAttributes;
typedef OSType EventParamName;
typedef OSType EventParamType;

typedef struct EventTypeSpec {
    OSType eventClass;
    uint32_t eventKind;
} EventTypeSpec;

enum {
    eventInternalErr = -9868,
    eventKindIncorrectErr = -9869,
    eventParameterNotFoundErr = -9870,
    eventNotHandledErr = -9874,
    errAECoercionFail = -1700,
};

enum {
    kEventAttributeNone = 0,
};

/* Event classes and kinds. */
enum {
    kEventClassKeyboard = 0x6B657962,  /* 'keyb' */
    kEventClassTextInput = 0x74657874, /* 'text' */
};

enum {
    kEventRawKeyDown = 1,
    kEventRawKeyRepeat = 2,
    kEventRawKeyUp = 3,
    kEventRawKeyModifiersChanged = 4,
};

enum {
    kEventTextInputUnicodeForKeyEvent = 2,
};

/* Parameter names and types. */
enum {
    kEventParamKeyMacCharCodes = 0x6B636872,            /* 'kchr' */
    kEventParamKeyCode = 0x6B636F64,                    /* 'kcod' */
    kEventParamKeyModifiers = 0x6B6D6F64,               /* 'kmod' */
    kEventParamKeyUnicodes = 0x6B756E69,                /* 'kuni' */
    kEventParamWindowRef = 0x77696E64,                  /* 'wind' */
    kEventParamTextInputSendKeyboardEvent = 0x74736B65, /* 'tske' */
    kEventParamTextInputSendText = 0x74737478,          /* 'tstx' */
};

enum {
    typeChar = 0x54455854,        /* 'TEXT' */
    typeUInt32 = 0x6D61676E,      /* 'magn' */
    typeUnicodeText = 0x75747874, /* 'utxt' */
    typeEventRef = 0x65767266,    /* 'evrf' */
    typeWindowRef = 0x77696E64,   /* 'wind' */
    typeWildCard = 0x2A2A2A2A,    /* '****' */
};

/* Events: the allocator is ignored; outEvent receives a reference the caller releases. */
OSStatus CreateEvent(CFAllocatorRef inAllocator, OSType inClassID, uint32_t inKind, EventTime inWhen,
    EventAttributes inAttributes, EventRef* outEvent);
EventRef CopyEvent(EventRef inOther);
EventRef RetainEvent(EventRef inEvent);
void ReleaseEvent(EventRef inEvent);
ItemCount GetEventRetainCount(EventRef inEvent);
OSType GetEventClass(EventRef inEvent);
uint32_t GetEventKind(EventRef inEvent);
EventTime GetEventTime(EventRef inEvent);

/* Seconds since system start-up, now. */
EventTime GetCurrentEventTime(void);
/* Seconds to ticks, clamped to 0 ... 4294967295 (a time that is not a number gives 0). */
uint32_t EventTimeToTicks(EventTime inTime);

/*
 * Parameters. SetEventParameter replaces a parameter of the same name. GetEventParameter copies at
 * most inBufferSize bytes and reports the whole size in outActualSize; ioBuffer may be NULL to ask
 * only the size and type. A parameter of another type than the one asked for (other than
 * typeWildCard) answers errAECoercionFail; a missing one eventParameterNotFoundErr.
 */
OSStatus SetEventParameter(EventRef inEvent, EventParamName inName, EventParamType inType, ByteCount inSize,
    const void* inDataPtr);
OSStatus GetEventParameter(EventRef inEvent, EventParamName inName, EventParamType inDesiredType,
    EventParamType* outActualType, ByteCount inBufferSize, ByteCount* outActualSize, void* ioBuffer);

/* Targets and handlers. The handler installed last is called first. */
EventTargetRef GetWindowEventTarget(WindowRef inWindow);
EventHandlerUPP NewEventHandlerUPP(EventHandlerProcPtr userRoutine);
void DisposeEventHandlerUPP(EventHandlerUPP userUPP);
OSStatus InstallEventHandler(EventTargetRef inTarget, EventHandlerUPP inHandler, ItemCount inNumTypes,
    const EventTypeSpec* inList, void* inUserData, EventHandlerRef* outRef);
OSStatus RemoveEventHandler(EventHandlerRef inHandlerRef);

/*
 * Offers the event to the target's handlers for its class and kind, the last installed first,
 * until one answers something other than eventNotHandledErr. Handlers may install and remove
 * handlers (their own included) meanwhile: a handler removed during the dispatch is not called
 * by it, one installed during it is called from the next dispatch on.
 */
OSStatus SendEventToEventTarget(EventRef inEvent, EventTargetRef inTarget);

/*
 * The classic record of a raw keyboard event (keyDown, autoKey, keyUp): message = key code * 256 +
 * the first character byte, when in ticks, where = the global mouse, modifiers with btnState while
 * the button is up. Other events give a null event record and false.
 */
Boolean ConvertEventRefToEventRecord(EventRef inEvent, EventRecord* outEvent);

#ifdef __cplusplus
}
#endif

#endif
