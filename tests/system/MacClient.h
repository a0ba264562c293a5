// What a Mac plug-in compiled in C does with the system's event interfaces (MacClient.c).
#pragma once

#include <Vantorel/System/CarbonEvents.h>

#ifdef __cplusplus
extern "C" {
#endif

// The bytes the last text-input event carried, read the way a plug-in's text handler reads them.
typedef struct MacClientKeys {
    int calls;
    unsigned char bytes[8];
    unsigned long count;
    OSStatus answer;
} MacClientKeys;

// Installs a text-input handler on the window's target that records into keys; answers the
// handler reference (NULL on failure).
EventHandlerRef MacClientInstallTextHandler(WindowRef window, MacClientKeys* keys);
// A raw key press of the given key code and character bytes, for the window.
EventRef MacClientMakeRawKey(uint32_t kind, uint32_t keyCode, const char* bytes, unsigned long count, WindowRef window);

#ifdef __cplusplus
}
#endif
