// An input event as the window system hands it to a window: mouse, key and tracking events.
// Hosts make them (from X11 events, for instance) and give them to NSWindow::sendEvent.
//
// Timestamps are seconds since system start-up, the clock of GetCurrentEventTime and TickCount.
// Locations are in the window's base coordinates (y up from the bottom of its content area).
#pragma once

#include <Vantorel/Cocoa/NSDate.h>
#include <Vantorel/Cocoa/NSGeometry.h>
#include <Vantorel/Cocoa/NSObject.h>
#include <Vantorel/System/CarbonEvents.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class NSWindow;

enum NSEventType : unsigned {
    NSLeftMouseDown = 1,
    NSLeftMouseUp = 2,
    NSRightMouseDown = 3,
    NSRightMouseUp = 4,
    NSMouseMoved = 5,
    NSLeftMouseDragged = 6,
    NSRightMouseDragged = 7,
    NSMouseEntered = 8,
    NSMouseExited = 9,
    NSKeyDown = 10,
    NSKeyUp = 11,
    NSFlagsChanged = 12,
    NSScrollWheel = 22,
};

using NSEventModifierFlags = unsigned long;

inline constexpr NSEventModifierFlags NSAlphaShiftKeyMask = 1ul << 16;
inline constexpr NSEventModifierFlags NSShiftKeyMask = 1ul << 17;
inline constexpr NSEventModifierFlags NSControlKeyMask = 1ul << 18;
inline constexpr NSEventModifierFlags NSAlternateKeyMask = 1ul << 19;
inline constexpr NSEventModifierFlags NSCommandKeyMask = 1ul << 20;

class NSEvent : public NSObject {
public:
    static std::shared_ptr<NSEvent> mouseEventWithType(NSEventType type, NSPoint location,
        NSEventModifierFlags flags, NSTimeInterval timestamp, NSWindow* window, long clickCount = 1);
    // A drag with how far the mouse moved since the last mouse event (x right, y down).
    static std::shared_ptr<NSEvent> mouseEventWithDelta(NSEventType type, NSPoint location, NSEventModifierFlags flags,
        NSTimeInterval timestamp, NSWindow* window, double deltaX, double deltaY);
    // macCharCodes are the key's character bytes as the keyboard's script gives them; by default
    // the characters in the system encoding, or, when they do not fit it, in Mac Cyrillic.
    static std::shared_ptr<NSEvent> keyEventWithType(NSEventType type, NSPoint location,
        NSEventModifierFlags flags, NSTimeInterval timestamp, NSWindow* window, const std::string& characters,
        const std::string& charactersIgnoringModifiers, bool isARepeat, unsigned short keyCode,
        std::optional<std::string> macCharCodes = std::nullopt);
    static std::shared_ptr<NSEvent> enterExitEventWithType(NSEventType type, NSPoint location,
        NSEventModifierFlags flags, NSTimeInterval timestamp, NSWindow* window, long trackingNumber,
        void* userData);
    ~NSEvent() override;

    NSEventType type() const { return type_; }
    NSEventModifierFlags modifierFlags() const { return modifierFlags_; }
    NSTimeInterval timestamp() const { return timestamp_; }
    NSPoint locationInWindow() const { return location_; }
    // Not retained: null once the window is gone.
    NSWindow* window() const;
    long clickCount() const { return clickCount_; }
    // Mouse events only: the move since the last mouse event, y growing downward.
    double deltaX() const { return deltaX_; }
    double deltaY() const { return deltaY_; }

    // Key events only (empty, 0 or NO otherwise).
    const std::string& characters() const { return characters_; }
    const std::string& charactersIgnoringModifiers() const { return charactersIgnoringModifiers_; }
    bool isARepeat() const { return isARepeat_; }
    unsigned short keyCode() const { return keyCode_; }

    // Tracking events only.
    long trackingNumber() const { return trackingNumber_; }
    void* userData() const { return userData_; }

    // The raw Carbon keyboard event behind a key or modifier event (made on first use, owned by
    // this event); null for other events. It carries the character bytes, key code, Carbon
    // modifiers, the characters as UTF-16 and the window's Carbon reference.
    EventRef _eventRef();

    // The Carbon modifier bits (cmdKey, shiftKey, alphaLock, optionKey, controlKey) of Cocoa flags.
    static uint32_t carbonKeyModifiers(NSEventModifierFlags flags);

private:
    NSEvent() = default;
    static std::shared_ptr<NSEvent> make(NSEventType type, NSPoint location, NSEventModifierFlags flags,
        NSTimeInterval timestamp, NSWindow* window);
    void fillKeyParameters(EventRef event) const;

    NSEventType type_ = NSMouseMoved;
    NSEventModifierFlags modifierFlags_ = 0;
    NSTimeInterval timestamp_ = 0;
    NSPoint location_;
    std::weak_ptr<NSObject> window_;
    NSWindow* windowPointer_ = nullptr;
    long clickCount_ = 0;
    double deltaX_ = 0;
    double deltaY_ = 0;
    std::string characters_;
    std::string charactersIgnoringModifiers_;
    std::optional<std::string> macCharCodes_;
    bool isARepeat_ = false;
    unsigned short keyCode_ = 0;
    long trackingNumber_ = 0;
    void* userData_ = nullptr;
    EventRef eventRef_ = nullptr;
};
