#include "MacClient.h"

#include <Vantorel/System/CFStringEncodings.h>
#include <Vantorel/System/HIGeometry.h>
#include <Vantorel/System/Menus.h>
#include <Vantorel/System/SystemControls.h>
#include <Vantorel/System/TextServices.h>
#include <Vantorel/System/Timer.h>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace {

// The address of a static byte serves as a distinct window handle, the same for the same n on
// every call. n must be 0 to 3.
WindowRef window(int n)
{
    static char windows[4];
    return reinterpret_cast<WindowRef>(&windows[n]);
}

class TextInput : public testing::Test {
protected:
    void SetUp() override
    {
        handler = MacClientInstallTextHandler(window(0), &keys);
        ASSERT_NE(handler, nullptr);
    }
    void TearDown() override
    {
        // The handler holds a pointer to keys, so it has to go before the fixture is destroyed.
        RemoveEventHandler(handler);
        SetUserFocusWindow(kUserFocusAuto);
        VNLSystemSetInputMethodSwallowsKeys(false);
    }
    OSStatus type(uint32_t kind, const char* bytes, unsigned long count, WindowRef target)
    {
        EventRef raw = MacClientMakeRawKey(kind, 3, bytes, count, target);
        const OSStatus status = TSMProcessRawKeyEvent(raw);
        // Checked before the release below: a count of 1 means only this function still holds the
        // event.
        EXPECT_EQ(GetEventRetainCount(raw), 1u) << "the text-input event let go of the raw event";
        ReleaseEvent(raw);
        return status;
    }

    MacClientKeys keys{};
    EventHandlerRef handler = nullptr;
};

TEST_F(TextInput, AKeyPressReachesTheHandlerOfItsWindowWithItsBytes)
{
    EXPECT_EQ(type(kEventRawKeyDown, "\x82\xA0", 2, window(0)), noErr);
    EXPECT_EQ(keys.calls, 1);
    ASSERT_EQ(keys.count, 2u);
    EXPECT_EQ(keys.bytes[0], 0x82);
    EXPECT_EQ(keys.bytes[1], 0xA0);

    EXPECT_EQ(type(kEventRawKeyRepeat, "a", 1, window(0)), noErr);
    EXPECT_EQ(keys.calls, 2);
    // The value the handler will return from now on.
    keys.answer = eventNotHandledErr;
    EXPECT_EQ(type(kEventRawKeyDown, "a", 1, window(0)), eventNotHandledErr) << "the handler's answer comes back";
}

TEST_F(TextInput, WhatMakesNoText)
{
    const unsigned long before = VNLSystemRawKeyEventCount();
    EXPECT_EQ(type(kEventRawKeyUp, "a", 1, window(0)), eventNotHandledErr);
    EXPECT_EQ(type(kEventRawKeyModifiersChanged, "", 0, window(0)), eventNotHandledErr);
    EXPECT_EQ(type(kEventRawKeyDown, "a", 1, nullptr), eventNotHandledErr) << "no window";
    EXPECT_EQ(type(kEventRawKeyDown, "a", 1, window(1)), eventNotHandledErr) << "a window without handler";
    VNLSystemSetInputMethodSwallowsKeys(true);
    EXPECT_EQ(type(kEventRawKeyDown, "a", 1, window(0)), noErr) << "the input method took it";
    EXPECT_EQ(keys.calls, 0);
    // Raw events are counted even when they produce no text: five were sent since the first
    // reading.
    EXPECT_EQ(VNLSystemRawKeyEventCount() - before, 5u);
    EXPECT_EQ(TSMProcessRawKeyEvent(nullptr), paramErr);
}

TEST_F(TextInput, AnExplicitFocusWindowTakesTheKeysOfEveryWindow)
{
    SetUserFocusWindow(window(0));
    EXPECT_EQ(GetUserFocusWindow(), window(0));
    EXPECT_EQ(type(kEventRawKeyDown, "a", 1, window(1)), noErr);
    EXPECT_EQ(keys.calls, 1);
    // Window 1 has no handler, so a key aimed at window 0 now finds none.
    SetUserFocusWindow(window(1));
    EXPECT_EQ(type(kEventRawKeyDown, "a", 1, window(0)), eventNotHandledErr);
    // Null restores the automatic focus.
    SetUserFocusWindow(nullptr);
    EXPECT_EQ(GetUserFocusWindow(), kUserFocusAuto);
}

TEST(InputState, WhatTheWindowSystemLastReported)
{
    VNLSystemSetGlobalMouse({-5, 700});
    // Any non-zero state is reported as exactly 1.
    VNLSystemSetButton(7);
    VNLSystemSetCurrentKeyModifiers(cmdKey | alphaLock);
    Point mouse{};
    GetGlobalMouse(&mouse);
    EXPECT_EQ(mouse.v, -5);
    EXPECT_EQ(mouse.h, 700);
    GetGlobalMouse(nullptr);
    EXPECT_EQ(Button(), 1);
    EXPECT_EQ(GetCurrentKeyModifiers(), uint32_t(cmdKey | alphaLock));
    VNLSystemSetButton(false);
    EXPECT_EQ(Button(), 0);
    EXPECT_EQ(HIGetScaleFactor(), 1.0f);
}

TEST(MenuTracking, OnlyWhileAMenuIsTracked)
{
    auto* menu = reinterpret_cast<MenuRef>(0x10);
    auto* other = reinterpret_cast<MenuRef>(0x20);
    MenuTrackingData data{};
    // A null menu asks about whichever menu is being tracked.
    EXPECT_EQ(GetMenuTrackingData(nullptr, &data), menuNotFoundErr);
    VNLSystemSetTrackedMenu(menu);
    ASSERT_EQ(GetMenuTrackingData(nullptr, &data), noErr);
    EXPECT_EQ(data.menu, menu);
    // The data pointer may be null when only the answer matters.
    EXPECT_EQ(GetMenuTrackingData(menu, nullptr), noErr);
    EXPECT_EQ(GetMenuTrackingData(other, &data), menuNotFoundErr);
    VNLSystemSetTrackedMenu(nullptr);
    EXPECT_EQ(GetMenuTrackingData(nullptr, &data), menuNotFoundErr);
}

TEST(Clock, TicksAndEventTimesCountFromSystemStartUp)
{
    double uptime = 0;
    std::ifstream("/proc/uptime") >> uptime;
    ASSERT_GT(uptime, 0);
    const EventTime now = GetCurrentEventTime();
    const uint32_t ticks = TickCount();
    // The monotonic clock leaves out suspended time; this machine is not suspended under a test.
    EXPECT_NEAR(now, uptime, 5.0);
    // A tick is a sixtieth of a second, so 100 seconds are 6000 ticks. The two clocks are read one
    // after the other, hence the allowance of 2 ticks, about 33 ms.
    EXPECT_NEAR(double(ticks), now * 60, 2.0);
}

TEST(Encodings, TheSystemEncodingIsMacRoman)
{
    EXPECT_EQ(CFStringGetSystemEncoding(), CFStringEncoding(kCFStringEncodingMacRoman));
    // Encodings with no Foundation number of their own get the CF number with the top bit set: Mac
    // Cyrillic is 7, giving 0x80000007.
    const struct {
        CFStringEncoding cf;
        unsigned long ns;
    } cases[] = {
        {kCFStringEncodingMacRoman, 30},
        {kCFStringEncodingMacCyrillic, 0x80000007},
        {kCFStringEncodingASCII, 1},
        {kCFStringEncodingUTF8, 4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CFStringConvertEncodingToNSStringEncoding(c.cf), c.ns) << c.cf;
}

} // namespace
