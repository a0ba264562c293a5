/*
 * Plays the part of a plug-in written in C: one function makes raw key events, the other installs
 * a handler that takes the raw key out of a text-input event and copies its character bytes into a
 * MacClientKeys record. The caller owns the record and must keep it alive while the handler is
 * installed. It also sets the record's answer, which the handler returns once it has read the
 * bytes.
 */
#include "MacClient.h"

#include <Vantorel/System/TextServices.h>

#include <string.h>

static OSStatus textHandler(EventHandlerCallRef call, EventRef event, void* userData)
{
    (void)call;
    MacClientKeys* keys = (MacClientKeys*)userData;
    /* Counted before anything is read, so an event without a raw key still counts, while bytes and
       count keep their earlier values. */
    ++keys->calls;
    EventRef raw = NULL;
    if (GetEventParameter(event, kEventParamTextInputSendKeyboardEvent, typeEventRef, NULL, sizeof raw, NULL, &raw) != noErr)
        return noErr;
    /* The first call has no buffer and asks for the size alone. The size is then cut to the
       record's 8 bytes: 12 would be read as 8. */
    ByteCount size = 0;
    if (GetEventParameter(raw, kEventParamKeyMacCharCodes, typeChar, NULL, 0, &size, NULL) != noErr)
        return noErr;
    if (size > sizeof keys->bytes)
        size = sizeof keys->bytes;
    GetEventParameter(raw, kEventParamKeyMacCharCodes, typeChar, NULL, size, NULL, keys->bytes);
    keys->count = size;
    return keys->answer;
}

EventHandlerRef MacClientInstallTextHandler(WindowRef window, MacClientKeys* keys)
{
    static const EventTypeSpec types[] = {{kEventClassTextInput, kEventTextInputUnicodeForKeyEvent}};
    EventHandlerRef handler = NULL;
    if (InstallEventHandler(GetWindowEventTarget(window), NewEventHandlerUPP(textHandler), 1, types, keys, &handler) != noErr)
        return NULL;
    return handler;
}

EventRef MacClientMakeRawKey(uint32_t kind, uint32_t keyCode, const char* bytes, unsigned long count, WindowRef window)
{
    EventRef event = NULL;
    if (CreateEvent(NULL, kEventClassKeyboard, kind, GetCurrentEventTime(), kEventAttributeNone, &event) != noErr)
        return NULL;
    SetEventParameter(event, kEventParamKeyCode, typeUInt32, sizeof keyCode, &keyCode);
    SetEventParameter(event, kEventParamKeyMacCharCodes, typeChar, count, bytes);
    /* Without a window the parameter is left off, not set to null. */
    if (window)
        SetEventParameter(event, kEventParamWindowRef, typeWindowRef, sizeof window, &window);
    return event;
}
