// Category Input: mouse, focus and keyboard. What reaches the view as a responder becomes Carbon
// records for the plug-in. Keys take the way of a Carbon application's keys: the raw event goes
// to text input, and the text-input handler, installed on the window while the view has focus,
// sends each character byte to the plug-in as a key record of its own.
#include <Vantorel/QZNetscapePluginView.h>

#include <Vantorel/Cocoa/NSCursor.h>
#include <Vantorel/Cocoa/NSEvent.h>
#include <Vantorel/Cocoa/NSString.h>
#include <Vantorel/Cocoa/NSWindow.h>
#include <Vantorel/System/CFStringEncodings.h>
#include <Vantorel/System/TextServices.h>

#include <iterator>
#include <utility>
#include <vector>

namespace {

// The events the text-input handler is installed for.
constexpr EventTypeSpec sTSMEvents[] = {{kEventClassTextInput, kEventTextInputUnicodeForKeyEvent}};

} // namespace

// ---- Mouse

void QZNetscapePluginView::sendMouseRecord(EventKind what, const std::shared_ptr<NSEvent>& event)
{
    if (!event)
        return;
    EventRecord record;
    getCarbonEventWithEvent(&record, *event);
    record.what = what;
    sendEvent(&record);
}

void QZNetscapePluginView::mouseDown(const std::shared_ptr<NSEvent>& event)
{
    sendMouseRecord(::mouseDown, event);
}

void QZNetscapePluginView::mouseUp(const std::shared_ptr<NSEvent>& event)
{
    sendMouseRecord(::mouseUp, event);
}

void QZNetscapePluginView::rightMouseDown(const std::shared_ptr<NSEvent>& event)
{
    // The record of a right press carries controlKey: the plug-in sees a control-click.
    if (sendRightClick())
        mouseDown(event);
    else
        NSView::rightMouseDown(event);
}

void QZNetscapePluginView::rightMouseUp(const std::shared_ptr<NSEvent>& event)
{
    mouseUp(event);
}

void QZNetscapePluginView::mouseEntered(const std::shared_ptr<NSEvent>& event)
{
    sendMouseRecord(adjustCursorEvent, event);
}

void QZNetscapePluginView::mouseExited(const std::shared_ptr<NSEvent>& event)
{
    sendMouseRecord(adjustCursorEvent, event);
    NSCursor::arrowCursor()->set();
}

// ---- Tracking rectangle

void QZNetscapePluginView::resetTrackingRect()
{
    removeTrackingRect();
    if (isStarted())
        trackingTag_ = addTrackingRect(bounds(), this, nullptr, false);
}

void QZNetscapePluginView::removeTrackingRect()
{
    if (trackingTag_ == 0)
        return;
    NSView::removeTrackingRect(trackingTag_);
    trackingTag_ = 0;
}

// ---- Focus

bool QZNetscapePluginView::acceptsFirstResponder()
{
    return true;
}

bool QZNetscapePluginView::becomeFirstResponder()
{
    setHasFocus(true);
    return true;
}

bool QZNetscapePluginView::resignFirstResponder()
{
    setHasFocus(false);
    return true;
}

void QZNetscapePluginView::setHasFocus(bool flag)
{
    if (flag == hasFocus_)
        return;
    // The plug-in may stop the view, or its host drop it, during the focus event.
    const auto self = retained<QZNetscapePluginView>();
    hasFocus_ = flag;
    EventRecord event;
    getCarbonEvent(&event);
    event.what = flag ? getFocusEvent : loseFocusEvent;
    sendEvent(&event);
    // The handler follows the focus even when the event was refused.
    if (flag)
        installKeyEventHandler();
    else
        removeKeyEventHandler();
}

void QZNetscapePluginView::installKeyEventHandler()
{
    if (keyEventHandler_ || !window())
        return;
    EventTargetRef target = GetWindowEventTarget(window()->windowRef());
    if (!target)
        return;
    if (InstallEventHandler(target, NewEventHandlerUPP(TSMEventHandler), std::size(sTSMEvents), sTSMEvents, this,
            &keyEventHandler_)
        != noErr)
        keyEventHandler_ = nullptr;
}

void QZNetscapePluginView::removeKeyEventHandler()
{
    if (EventHandlerRef handler = std::exchange(keyEventHandler_, nullptr))
        RemoveEventHandler(handler);
}

// ---- Keys

void QZNetscapePluginView::keyDown(const std::shared_ptr<NSEvent>& event)
{
    if (!event)
        return;
    suspendKeyUpEvents_ = true;
    if (EventRef raw = event->_eventRef())
        TSMProcessRawKeyEvent(raw);
}

void QZNetscapePluginView::keyUp(const std::shared_ptr<NSEvent>& event)
{
    if (!event)
        return;
    const auto self = retained<QZNetscapePluginView>();
    if (EventRef raw = event->_eventRef())
        TSMProcessRawKeyEvent(raw);
    // No event passed sendEvent since the press: the press never reached the plug-in.
    if (suspendKeyUpEvents_)
        return;
    EventRecord record;
    getCarbonEventWithEvent(&record, *event);
    record.what = ::keyUp;
    record.message = keyMessageForEvent(*event);
    sendEvent(&record);
}

uint32_t QZNetscapePluginView::keyMessageForEvent(const NSEvent& event)
{
    const NSStringEncoding system = CFStringConvertEncodingToNSStringEncoding(CFStringGetSystemEncoding());
    auto data = NSStringDataUsingEncoding(event.characters(), system);
    if (!data)
        data = NSStringDataUsingEncoding(event.characters(),
            CFStringConvertEncodingToNSStringEncoding(kCFStringEncodingMacCyrillic), true);
    if (!data)
        return 0;
    const uint32_t character = data->length() ? data->bytes()[0] : 0;
    return (uint32_t(event.keyCode()) & 0xFFFF) * 256 + character;
}

OSStatus QZNetscapePluginView::TSMEventHandler(EventHandlerCallRef, EventRef event, void* userData)
{
    auto* view = static_cast<QZNetscapePluginView*>(userData);
    if (!view)
        return noErr;
    EventRef raw = nullptr;
    if (GetEventParameter(event, kEventParamTextInputSendKeyboardEvent, typeEventRef, nullptr, sizeof raw, nullptr, &raw)
        != noErr)
        return noErr;
    ByteCount size = 0;
    if (GetEventParameter(raw, kEventParamKeyMacCharCodes, typeChar, nullptr, 0, &size, nullptr) != noErr)
        return noErr;
    std::vector<unsigned char> bytes(size);
    if (GetEventParameter(raw, kEventParamKeyMacCharCodes, typeChar, nullptr, size, nullptr, bytes.data()) != noErr)
        return noErr;
    EventRef copy = CopyEvent(raw);
    if (!copy)
        return noErr;
    // The host may drop the view during the first byte's call: it lives until the last byte.
    const auto keep = view->retained<QZNetscapePluginView>();
    for (unsigned char byte : bytes) {
        if (SetEventParameter(copy, kEventParamKeyMacCharCodes, typeChar, 1, &byte) != noErr)
            break;
        EventRecord record;
        if (ConvertEventRefToEventRecord(copy, &record))
            view->sendEvent(&record);
    }
    ReleaseEvent(copy);
    return noErr;
}

// ---- Edit actions

void QZNetscapePluginView::cut(NSObject*)
{
    sendModifierEventWithKeyCodeCharacter(7, 'x');
}

void QZNetscapePluginView::copy(NSObject*)
{
    sendModifierEventWithKeyCodeCharacter(8, 'c');
}

void QZNetscapePluginView::paste(NSObject*)
{
    sendModifierEventWithKeyCodeCharacter(9, 'v');
}

void QZNetscapePluginView::selectAll(NSObject*)
{
    sendModifierEventWithKeyCodeCharacter(0, 'a');
}

void QZNetscapePluginView::sendModifierEventWithKeyCodeCharacter(int keyCode, char character)
{
    EventRecord event;
    getCarbonEvent(&event);
    event.message = uint32_t(keyCode) * 256 + static_cast<unsigned char>(character);
    event.what = ::keyDown;
    event.modifiers |= cmdKey;
    sendEvent(&event);
}
