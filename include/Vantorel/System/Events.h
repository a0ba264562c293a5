/*
 * The classic event record that plug-ins receive through NPP_HandleEvent, with its event codes
 * and modifier bits. The record is 16 bytes with its fields on 2-byte boundaries, exactly as the
 * plug-in reads it.
 */
#ifndef VANTOREL_SYSTEM_EVENTS_H
#define VANTOREL_SYSTEM_EVENTS_H

#include <Vantorel/System/MacTypes.h>

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef uint16_t EventKind;
typedef uint16_t EventModifiers;

#pragma pack(push, 2)
typedef struct Point {
    int16_t v;
    int16_t h;
} Point;

typedef struct EventRecord {
    EventKind what;
    uint32_t message;
    uint32_t when;
    Point where;
    EventModifiers modifiers;
} EventRecord;
#pragma pack(pop)

enum {
    nullEvent = 0,
    mouseDown = 1,
    mouseUp = 2,
    keyDown = 3,
    keyUp = 4,
    autoKey = 5,
    updateEvt = 6,
    activateEvt = 8,
    getFocusEvent = 31,
    loseFocusEvent = 32,
    adjustCursorEvent = 33,
};

enum {
    activeFlag = 0x0001,
    btnState = 0x0080,
    cmdKey = 0x0100,
    shiftKey = 0x0200,
    alphaLock = 0x0400,
    optionKey = 0x0800,
    controlKey = 0x1000,
};

/* Bits of a key event's message. */
enum {
    charCodeMask = 0x000000FF,
    keyCodeMask = 0x0000FF00,
};

/*
 * The state of the mouse and keyboard as the window system last reported it: the mouse in global
 * coordinates (origin at the top left of the main screen, y down), the button, and the modifier
 * keys held (the modifier bits above, without btnState).
 */
void GetGlobalMouse(Point* globalMouse);
Boolean Button(void);
uint32_t GetCurrentKeyModifiers(void);

#ifdef __cplusplus
} /* extern "C" */

static_assert(sizeof(EventRecord) == 16, "EventRecord");
static_assert(offsetof(EventRecord, message) == 2, "EventRecord.message");
static_assert(offsetof(EventRecord, when) == 6, "EventRecord.when");
static_assert(offsetof(EventRecord, where) == 10, "EventRecord.where");
static_assert(offsetof(EventRecord, modifiers) == 14, "EventRecord.modifiers");
#endif

#endif
