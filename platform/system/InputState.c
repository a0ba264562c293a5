/*
 * Stores the mouse position, button state and key modifiers last given to the VNLSystem setters
 * and answers the Carbon getters from them; no device is read here, and the scale factor is fixed
 * at 1.
 */
#include <Vantorel/System/Events.h>
#include <Vantorel/System/HIGeometry.h>
#include <Vantorel/System/SystemControls.h>

static Point globalMouse;
static Boolean buttonDown;
static uint32_t keyModifiers;

void GetGlobalMouse(Point* outMouse)
{
    if (outMouse)
        *outMouse = globalMouse;
}

Boolean Button(void)
{
    return buttonDown;
}

uint32_t GetCurrentKeyModifiers(void)
{
    return keyModifiers;
}

float HIGetScaleFactor(void)
{
    return 1.0f;
}

void VNLSystemSetGlobalMouse(Point mouse)
{
    globalMouse = mouse;
}

void VNLSystemSetButton(Boolean down)
{
    buttonDown = down ? 1 : 0;
}

void VNLSystemSetCurrentKeyModifiers(uint32_t modifiers)
{
    keyModifiers = modifiers;
}
