/*
 * Controls of the stand-in system: what a desktop system would learn from its own input devices,
 * menus and input methods. The Cocoa window's event dispatch sets the input state; hosts and
 * tests may set any of it directly. These are not system interfaces: plug-ins do not call them.
 */
#ifndef VANTOREL_SYSTEM_SYSTEMCONTROLS_H
#define VANTOREL_SYSTEM_SYSTEMCONTROLS_H

#include <Vantorel/System/CarbonEvents.h>
#include <Vantorel/System/Events.h>
#include <Vantorel/System/Menus.h>

#ifdef __cplusplus
extern "C" {
#endif

/* What GetGlobalMouse, Button and GetCurrentKeyModifiers answer from now on. */
void VNLSystemSetGlobalMouse(Point globalMouse);
void VNLSystemSetButton(Boolean down);
void VNLSystemSetCurrentKeyModifiers(uint32_t modifiers);

/* The menu being tracked, NULL when none. Any non-NULL value stands for an open menu. */
void VNLSystemSetTrackedMenu(MenuRef menu);

/* While set, an input method takes every key press and repeat: no text-input event is made. */
void VNLSystemSetInputMethodSwallowsKeys(Boolean swallow);
/* How many raw keyboard events TSMProcessRawKeyEvent was given since the process started. */
unsigned long VNLSystemRawKeyEventCount(void);

/* Removes the window's event target and every handler on it; for the window's disposal. */
void VNLSystemDisposeWindowEventTarget(WindowRef window);

#ifdef __cplusplus
}
#endif

#endif
