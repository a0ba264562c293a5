/*
 * Turns a raw key-down or key-repeat event into a text input event and sends it to the event
 * target of the focus window. A window set through SetUserFocusWindow wins over the one named in
 * the event. The focus, the swallow switch and the key counter are process-wide, so a change
 * applies from the next key event on.
 */
#include <Vantorel/System/SystemControls.h>
#include <Vantorel/System/TextServices.h>

#include <vector>

namespace {

WindowRef userFocusWindow = kUserFocusAuto;
bool inputMethodSwallowsKeys = false;
unsigned long rawKeyEventCount = 0;

WindowRef focusWindowFor(EventRef rawEvent)
{
    if (userFocusWindow != kUserFocusAuto)
        return userFocusWindow;
    // Starts as null, so an event without a window parameter yields no window.
    WindowRef window = nullptr;
    GetEventParameter(rawEvent, kEventParamWindowRef, typeWindowRef, nullptr, sizeof window, nullptr, &window);
    return window;
}

// The key's text goes with it, as the input method would have produced it.
void copyKeyText(EventRef rawEvent, EventRef textEvent)
{
    ByteCount size = 0;
    // The first call asks only for the size, the second fetches the bytes. If either fails, the
    // text event still goes out, without its text.
    if (GetEventParameter(rawEvent, kEventParamKeyUnicodes, typeUnicodeText, nullptr, 0, &size, nullptr) != noErr)
        return;
    std::vector<unsigned char> text(size);
    if (GetEventParameter(rawEvent, kEventParamKeyUnicodes, typeUnicodeText, nullptr, size, nullptr, text.data()) == noErr)
        SetEventParameter(textEvent, kEventParamTextInputSendText, typeUnicodeText, size, text.data());
}

} // namespace

extern "C" {

OSStatus TSMProcessRawKeyEvent(EventRef inEvent)
{
    if (!inEvent)
        return paramErr;
    if (GetEventClass(inEvent) != kEventClassKeyboard)
        return eventNotHandledErr;
    // Counted before the kind is checked, so key-up events and swallowed keys count too.
    ++rawKeyEventCount;
    const uint32_t kind = GetEventKind(inEvent);
    if (kind != kEventRawKeyDown && kind != kEventRawKeyRepeat)
        return eventNotHandledErr;
    // noErr reports the key as handled although no text event is made.
    if (inputMethodSwallowsKeys)
        return noErr;
    EventTargetRef target = GetWindowEventTarget(focusWindowFor(inEvent));
    if (!target)
        return eventNotHandledErr;
    EventRef textEvent = nullptr;
    OSStatus status = CreateEvent(nullptr, kEventClassTextInput, kEventTextInputUnicodeForKeyEvent,
        GetEventTime(inEvent), kEventAttributeNone, &textEvent);
    if (status != noErr)
        return status;
    status = SetEventParameter(textEvent, kEventParamTextInputSendKeyboardEvent, typeEventRef, sizeof inEvent, &inEvent);
    if (status == noErr) {
        copyKeyText(inEvent, textEvent);
        status = SendEventToEventTarget(textEvent, target);
    }
    // Reached whether or not the parameter could be set, so the created event is released on both
    // paths.
    ReleaseEvent(textEvent);
    return status;
}

OSStatus SetUserFocusWindow(WindowRef inWindow)
{
    // Null goes back to automatic focus, and GetUserFocusWindow then returns kUserFocusAuto.
    userFocusWindow = inWindow ? inWindow : kUserFocusAuto;
    return noErr;
}

WindowRef GetUserFocusWindow(void)
{
    return userFocusWindow;
}

void VNLSystemSetInputMethodSwallowsKeys(Boolean swallow)
{
    inputMethodSwallowsKeys = swallow;
}

unsigned long VNLSystemRawKeyEventCount(void)
{
    return rawKeyEventCount;
}

} // extern "C"
