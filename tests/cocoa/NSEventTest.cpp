/*
 * Checks the Carbon events made from key events, and beside them modifier flags, an event's
 * window, screen coordinates and the current cursor. For keys, the helper key() builds an NSEvent,
 * _eventRef() gives its Carbon form, and charCodes and uint32Parameter read the parameters back.
 * The screen size and the cursor are shared by the whole process: the screen test sets the size it
 * needs, and the cursor test expects the arrow at its start and puts it back.
 */
#include <Vantorel/Cocoa/NSCursor.h>
#include <Vantorel/Cocoa/NSEvent.h>
#include <Vantorel/Cocoa/NSScreen.h>
#include <Vantorel/Cocoa/NSWindow.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

std::string charCodes(EventRef event)
{
    ByteCount size = 0;
    if (GetEventParameter(event, kEventParamKeyMacCharCodes, typeChar, nullptr, 0, &size, nullptr) != noErr)
        return "<none>";
    std::string bytes(size, '\0');
    GetEventParameter(event, kEventParamKeyMacCharCodes, typeChar, nullptr, size, nullptr, bytes.data());
    return bytes;
}

uint32_t uint32Parameter(EventRef event, EventParamName name)
{
    // Differs from the values the tests expect, so a parameter that was never written cannot pass
    // for a match.
    uint32_t value = 0xDEAD;
    GetEventParameter(event, name, typeUInt32, nullptr, sizeof value, nullptr, &value);
    return value;
}

// Fills in what the tests do not vary: time 7.25, key code 14, and the same text for both
// character arguments. 7.25 is exact in binary, so the time can be compared without a tolerance.
std::shared_ptr<NSEvent> key(NSEventType type, const std::string& characters, NSWindow* window = nullptr,
    NSEventModifierFlags flags = 0, std::optional<std::string> macCharCodes = std::nullopt, bool repeat = false)
{
    return NSEvent::keyEventWithType(type, {}, flags, 7.25, window, characters, characters, repeat, 14,
        std::move(macCharCodes));
}

TEST(EventRefOfKeys, CarriesTheKeyAsTheCarbonEventWould)
{
    auto window = NSWindow::windowWithContentRect(NSMakeRect(0, 0, 10, 10));
    ASSERT_NE(window->windowRef(), nullptr);
    // The two UTF-8 bytes are one character, U+00E9. It is 8E in Mac Roman and a single UTF-16
    // unit, so the Unicode parameter is two bytes long.
    auto event = key(NSKeyDown, "\xC3\xA9", window.get(), NSCommandKeyMask | NSShiftKeyMask);
    EventRef ref = event->_eventRef();
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(event->_eventRef(), ref) << "made once";
    EXPECT_EQ(GetEventClass(ref), OSType(kEventClassKeyboard));
    EXPECT_EQ(GetEventKind(ref), uint32_t(kEventRawKeyDown));
    EXPECT_EQ(GetEventTime(ref), 7.25);
    EXPECT_EQ(charCodes(ref), "\x8E");
    EXPECT_EQ(uint32Parameter(ref, kEventParamKeyCode), 14u);
    EXPECT_EQ(uint32Parameter(ref, kEventParamKeyModifiers), uint32_t(cmdKey | shiftKey));
    WindowRef carried = nullptr;
    GetEventParameter(ref, kEventParamWindowRef, typeWindowRef, nullptr, sizeof carried, nullptr, &carried);
    EXPECT_EQ(carried, window->windowRef());
    // Holds two units although one is expected, so that the size reported shows how many were
    // really written.
    char16_t text[2] = {};
    ByteCount size = 0;
    GetEventParameter(ref, kEventParamKeyUnicodes, typeUnicodeText, nullptr, sizeof text, &size, text);
    EXPECT_EQ(size, 2u);
    EXPECT_EQ(text[0], u'\u00E9');
}

TEST(EventRefOfKeys, CharacterBytesKindsAndTime)
{
    // The character bytes are tried in order: bytes given with the event win, then Mac Roman, then
    // Mac Cyrillic, where what does not fit becomes "?". U+0416 is not in Mac Roman and becomes 86
    // in Cyrillic; the Chinese character is in neither.
    const struct {
        const char* what;
        std::shared_ptr<NSEvent> event;
        uint32_t kind;
        std::string bytes;
    } cases[] = {
        {"Mac Roman when it fits", key(NSKeyDown, "a\xC3\xBC"), kEventRawKeyDown, "a\x9F"},
        {"else Mac Cyrillic", key(NSKeyDown, "\xD0\x96"), kEventRawKeyDown, "\x86"},
        {"neither: lossy Cyrillic", key(NSKeyDown, "\xE4\xB8\xAD"), kEventRawKeyDown, "?"},
        {"the keyboard's own bytes", key(NSKeyDown, "\xE3\x81\x82", nullptr, 0, "\x82\xA0"), kEventRawKeyDown, "\x82\xA0"},
        {"repeat", key(NSKeyDown, "a", nullptr, 0, std::nullopt, true), kEventRawKeyRepeat, "a"},
        {"release", key(NSKeyUp, "a"), kEventRawKeyUp, "a"},
        {"no characters", key(NSKeyDown, ""), kEventRawKeyDown, ""},
        {"modifiers only", key(NSFlagsChanged, ""), kEventRawKeyModifiersChanged, "<none>"},
    };
    for (const auto& c : cases) {
        EventRef ref = c.event->_eventRef();
        ASSERT_NE(ref, nullptr) << c.what;
        EXPECT_EQ(GetEventKind(ref), c.kind) << c.what;
        EXPECT_EQ(charCodes(ref), c.bytes) << c.what;
    }
    // A time that is not a number must reach the Carbon event as 0.
    auto nan = NSEvent::keyEventWithType(NSKeyDown, {}, 0, std::nan(""), nullptr, "a", "a", false, 0);
    EXPECT_EQ(GetEventTime(nan->_eventRef()), 0.0);
    // A mouse event has no Carbon form here, so callers must expect null.
    EXPECT_EQ(NSEvent::mouseEventWithType(NSLeftMouseDown, {}, 0, 1, nullptr)->_eventRef(), nullptr);
}

TEST(EventModifiers, CocoaFlagsToCarbonBits)
{
    // Flags combine bit by bit. The last row sets bit 23 and the low sixteen bits, which have no
    // Carbon modifier and must vanish without disturbing the rest.
    const struct {
        NSEventModifierFlags flags;
        uint32_t carbon;
    } cases[] = {
        {0, 0},
        {NSCommandKeyMask, cmdKey},
        {NSShiftKeyMask, shiftKey},
        {NSAlphaShiftKeyMask, alphaLock},
        {NSAlternateKeyMask, optionKey},
        {NSControlKeyMask, controlKey},
        {NSCommandKeyMask | NSControlKeyMask | NSShiftKeyMask, cmdKey | controlKey | shiftKey},
        {1ul << 23 | 0xFFFF, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NSEvent::carbonKeyModifiers(c.flags), c.carbon) << std::hex << c.flags;
}

TEST(EventWindow, IsNotRetained)
{
    auto window = NSWindow::windowWithContentRect(NSMakeRect(0, 0, 10, 10));
    auto event = NSEvent::mouseEventWithType(NSLeftMouseDown, {1, 2}, 0, 1, window.get());
    EXPECT_EQ(event->window(), window.get());
    // This was the last owner, so the window is gone. The event must then answer null, not a
    // pointer to the destroyed window.
    window.reset();
    EXPECT_EQ(event->window(), nullptr);
}

TEST(Screen, GlobalPointsFromScreenPoints)
{
    NSScreen::setMainScreenSize({800, 600});
    // A negative or NaN size is ignored, and the valid one set just before stays; the points below
    // are measured against its height of 600.
    NSScreen::setMainScreenSize({-1, 100});
    NSScreen::setMainScreenSize({std::nan(""), 100});
    ASSERT_EQ(NSScreen::screens().front()->frame(), NSMakeRect(0, 0, 800, 600));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Screen points count up from the bottom, global points down from the top, so v = 600 - y, cut
    // towards zero: 600 - 589.9 gives 10 and 600 - 601.5 gives -1. Larger values keep their low
    // sixteen bits: 70000 - 65536 = 4464, and 600 - 40000 + 65536 = 26136. NaN becomes 0. 1e300
    // gives -1, which is what the largest 32-bit integer leaves in its low half.
    const struct {
        NSPoint screen;
        int16_t v, h;
    } cases[] = {
        {{0, 0}, 600, 0},
        {{0, 600}, 0, 0},
        {{10.9, 589.9}, 10, 10},
        {{-1.5, 601.5}, -1, -1},
        {{70000, 0}, 600, 4464},
        {{nan, 40000}, 26136, 0},
        {{1e300, 0}, 600, -1},
    };
    for (const auto& c : cases) {
        const Point p = NSScreen::globalPoint(c.screen);
        EXPECT_EQ(p.v, c.v) << c.screen.x << "," << c.screen.y;
        EXPECT_EQ(p.h, c.h) << c.screen.x << "," << c.screen.y;
    }
}

TEST(Cursor, TheCurrentCursorIsTheLastSet)
{
    // Holds only while nothing earlier in the process has set another cursor.
    EXPECT_EQ(NSCursor::currentCursor(), NSCursor::arrowCursor());
    NSCursor::openHandCursor()->set();
    EXPECT_EQ(NSCursor::currentCursor()->name(), "openHand");
    NSCursor::arrowCursor()->set();
    EXPECT_EQ(NSCursor::currentCursor()->name(), "arrow");
}

} // namespace
