/*
 * Text input as the Text Services Manager routes it: a raw keyboard event goes in; unless an
 * input method takes the key, a text-input event (kEventTextInputUnicodeForKeyEvent) carrying
 * the raw event goes to the event target of the user focus window.
 */
#ifndef VANTOREL_SYSTEM_TEXTSERVICES_H
#define VANTOREL_SYSTEM_TEXTSERVICES_H

#include <Vantorel/System/CarbonEvents.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The automatic focus: the window of the key event itself (its kEventParamWindowRef). */
#define kUserFocusAuto ((WindowRef)(intptr_t)-1)

/*
 * Key presses and repeats become text input for the focus window; the answer is the handler's,
 * or eventNotHandledErr when no window or no handler takes it. Key releases and modifier changes
 * make no text and answer eventNotHandledErr. A key taken by an input method answers noErr.
 */
OSStatus TSMProcessRawKeyEvent(EventRef inEvent);

OSStatus SetUserFocusWindow(WindowRef inWindow);
WindowRef GetUserFocusWindow(void);

#ifdef __cplusplus
}
#endif

#endif
