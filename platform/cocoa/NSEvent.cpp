/*
 * Builds event objects for mouse, key and enter/exit input and, on demand, a Carbon keyboard event
 * from the same data. The factories fill the common fields through make() and then add their own.
 * The Carbon event is created on the first request, filled from the stored fields and cached, so
 * later requests return the same one.
 */
#include <Vantorel/Cocoa/NSEvent.h>

#include <Vantorel/Cocoa/NSString.h>
#include <Vantorel/Cocoa/NSWindow.h>
#include <Vantorel/System/CFStringEncodings.h>

#include <cmath>

namespace {

// The keyboard's script follows the characters: the system's when they fit it, else Cyrillic.
std::shared_ptr<NSData> scriptBytes(const std::string& characters)
{
    const NSStringEncoding system = CFStringConvertEncodingToNSStringEncoding(CFStringGetSystemEncoding());
    if (auto bytes = NSStringDataUsingEncoding(characters, system))
        return bytes;
    return NSStringDataUsingEncoding(characters, NSMacCyrillicStringEncoding, true);
}

uint32_t rawKeyKind(NSEventType type, bool isARepeat)
{
    switch (type) {
    case NSKeyDown:
        return isARepeat ? kEventRawKeyRepeat : kEventRawKeyDown;
    case NSKeyUp:
        return kEventRawKeyUp;
    // _eventRef() lets only key-down, key-up and flags-changed events through, so this branch
    // stands for the last of them.
    default:
        return kEventRawKeyModifiersChanged;
    }
}

} // namespace

std::shared_ptr<NSEvent> NSEvent::make(NSEventType type, NSPoint location, NSEventModifierFlags flags,
    NSTimeInterval timestamp, NSWindow* window)
{
    std::shared_ptr<NSEvent> event(new NSEvent);
    event->type_ = type;
    event->location_ = location;
    event->modifierFlags_ = flags;
    event->timestamp_ = timestamp;
    // The weak reference only tells whether the window still lives; the raw pointer is what
    // window() hands out. A window not owned by a shared_ptr has an empty weak reference, so
    // window() gives null for it.
    if (window) {
        event->window_ = window->weak_from_this();
        event->windowPointer_ = window;
    }
    return event;
}

std::shared_ptr<NSEvent> NSEvent::mouseEventWithType(NSEventType type, NSPoint location, NSEventModifierFlags flags,
    NSTimeInterval timestamp, NSWindow* window, long clickCount)
{
    auto event = make(type, location, flags, timestamp, window);
    event->clickCount_ = clickCount;
    return event;
}

std::shared_ptr<NSEvent> NSEvent::mouseEventWithDelta(NSEventType type, NSPoint location, NSEventModifierFlags flags,
    NSTimeInterval timestamp, NSWindow* window, double deltaX, double deltaY)
{
    // No click count is passed, so the default declared for mouseEventWithType() applies.
    auto event = mouseEventWithType(type, location, flags, timestamp, window);
    event->deltaX_ = deltaX;
    event->deltaY_ = deltaY;
    return event;
}

std::shared_ptr<NSEvent> NSEvent::keyEventWithType(NSEventType type, NSPoint location, NSEventModifierFlags flags,
    NSTimeInterval timestamp, NSWindow* window, const std::string& characters,
    const std::string& charactersIgnoringModifiers, bool isARepeat, unsigned short keyCode,
    std::optional<std::string> macCharCodes)
{
    auto event = make(type, location, flags, timestamp, window);
    event->characters_ = characters;
    event->charactersIgnoringModifiers_ = charactersIgnoringModifiers;
    event->isARepeat_ = isARepeat;
    event->keyCode_ = keyCode;
    event->macCharCodes_ = std::move(macCharCodes);
    return event;
}

std::shared_ptr<NSEvent> NSEvent::enterExitEventWithType(NSEventType type, NSPoint location,
    NSEventModifierFlags flags, NSTimeInterval timestamp, NSWindow* window, long trackingNumber, void* userData)
{
    auto event = make(type, location, flags, timestamp, window);
    event->trackingNumber_ = trackingNumber;
    // Kept as a bare pointer that the destructor doesn't free, so its owner must keep it valid for
    // as long as it is used.
    event->userData_ = userData;
    return event;
}

NSEvent::~NSEvent()
{
    // Balances CreateEvent in _eventRef(). Callers there get a borrowed reference that ends with
    // this object unless they retain it.
    ReleaseEvent(eventRef_);
}

NSWindow* NSEvent::window() const
{
    return window_.expired() ? nullptr : windowPointer_;
}

// Flags are translated one by one and those not listed are dropped: command with shift gives
// cmdKey | shiftKey.
uint32_t NSEvent::carbonKeyModifiers(NSEventModifierFlags flags)
{
    uint32_t modifiers = 0;
    if (flags & NSCommandKeyMask)
        modifiers |= cmdKey;
    if (flags & NSShiftKeyMask)
        modifiers |= shiftKey;
    if (flags & NSAlphaShiftKeyMask)
        modifiers |= alphaLock;
    if (flags & NSAlternateKeyMask)
        modifiers |= optionKey;
    if (flags & NSControlKeyMask)
        modifiers |= controlKey;
    return modifiers;
}

EventRef NSEvent::_eventRef()
{
    // Besides returning the cached event, this gives null for other event types, as nothing ever
    // fills their reference.
    if (eventRef_ || (type_ != NSKeyDown && type_ != NSKeyUp && type_ != NSFlagsChanged))
        return eventRef_;
    // An infinite or NaN timestamp becomes 0, so the Carbon event gets a finite time.
    const EventTime when = std::isfinite(timestamp_) ? timestamp_ : 0;
    if (CreateEvent(nullptr, kEventClassKeyboard, rawKeyKind(type_, isARepeat_), when, kEventAttributeNone, &eventRef_)
        != noErr)
        return nullptr;
    fillKeyParameters(eventRef_);
    return eventRef_;
}

void NSEvent::fillKeyParameters(EventRef event) const
{
    // The parameters are declared as typeUInt32, so both values go through 32-bit locals whose
    // address and size match that type.
    const uint32_t keyCode = keyCode_;
    const uint32_t modifiers = carbonKeyModifiers(modifierFlags_);
    SetEventParameter(event, kEventParamKeyCode, typeUInt32, sizeof keyCode, &keyCode);
    SetEventParameter(event, kEventParamKeyModifiers, typeUInt32, sizeof modifiers, &modifiers);
    // A change of modifiers has no characters; its event carries just the key code and the
    // modifiers, without a window.
    if (type_ == NSFlagsChanged)
        return;
    // Codes given by the caller are used byte for byte, even when empty; only without them are
    // bytes derived from the characters.
    const auto bytes = macCharCodes_ ? NSData::dataWithString(*macCharCodes_) : scriptBytes(characters_);
    if (bytes)
        SetEventParameter(event, kEventParamKeyMacCharCodes, typeChar, bytes->length(), bytes->bytes());
    // The length is in bytes, not characters: each UTF-16 unit counts as two.
    if (const auto text = NSStringDataUsingEncoding(characters_, NSUTF16LittleEndianStringEncoding))
        SetEventParameter(event, kEventParamKeyUnicodes, typeUnicodeText, text->length(), text->bytes());
    // The window may have gone since the event was made, or have no WindowRef; the parameter is
    // then left out.
    if (NSWindow* window = this->window(); window && window->windowRef()) {
        const WindowRef ref = window->windowRef();
        SetEventParameter(event, kEventParamWindowRef, typeWindowRef, sizeof ref, &ref);
    }
}
