// The Carbon records of the plug-in view: both fillers, the dispatch with its refusals and its
// answer, and the null events.
#include <Vantorel/Cocoa/NSEvent.h>
#include <Vantorel/Cocoa/NSScreen.h>
#include <Vantorel/QZNetscapePluginView.h>
#include <Vantorel/System/SystemControls.h>
#include <Vantorel/System/Timer.h>

#include "ProbeHost.h"
#include "RunLoopWatchdog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// A record flattened to plain integers, with its point split into v and h, so that each
// expectation can name and compare one field.
struct Fields {
    unsigned what, message, when;
    int v, h;
    unsigned modifiers;
};

Fields fields(const EventRecord& r)
{
    // The initialisers follow the declaration order of Fields, v before h. Both are int, so
    // swapping them would still compile and would mirror every point checked below.
    return {r.what, r.message, r.when, r.where.v, r.where.h, r.modifiers};
}

TEST(EventFillers, ModifiersForEventTypesAndFlags)
{
    // btnState means that the button is up, so the press rows lack it and every other row has it.
    // A right press gains controlKey even without flags; together with NSControlKeyMask the bit is
    // still there just once.
    const struct {
        NSEventType type;
        NSEventModifierFlags flags;
        unsigned modifiers;
    } cases[] = {
        {NSLeftMouseDown, 0, 0},
        {NSRightMouseDown, 0, controlKey},
        {NSLeftMouseUp, 0, btnState},
        {NSRightMouseUp, 0, btnState},
        {NSMouseEntered, 0, btnState},
        {NSKeyUp, 0, btnState},
        {NSLeftMouseDown, NSCommandKeyMask, cmdKey},
        {NSLeftMouseDown, NSShiftKeyMask, shiftKey},
        {NSLeftMouseDown, NSAlphaShiftKeyMask, alphaLock},
        {NSLeftMouseDown, NSAlternateKeyMask, optionKey},
        {NSLeftMouseDown, NSControlKeyMask, controlKey},
        {NSRightMouseDown, NSControlKeyMask | NSShiftKeyMask, controlKey | shiftKey},
        {NSKeyDown, NSCommandKeyMask | NSAlternateKeyMask, btnState | cmdKey | optionKey},
    };
    for (const auto& c : cases) {
        // The mouse factory also builds the key rows, because only the type and the flags vary in
        // this table.
        auto event = NSEvent::mouseEventWithType(c.type, {}, c.flags, 0, nullptr);
        EXPECT_EQ(QZNetscapePluginView::modifiersForEvent(*event), c.modifiers) << c.type << " " << std::hex << c.flags;
    }
}

TEST(EventFillers, TimestampsToTicks)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Ticks are sixtieths of a second: 1000.5 * 60 = 60030. Negative and NaN times become 0.
    // 4294967295 / 60 + 1 seconds is 60 ticks past the largest 32-bit value and stays at that
    // maximum, as does 1e300.
    const struct {
        double timestamp;
        unsigned when;
    } cases[] = {
        {1000.5, 60030}, {0, 0}, {-1, 0}, {nan, 0}, {4294967295.0 / 60 + 1, 4294967295u}, {1e300, 4294967295u},
    };
    for (const auto& c : cases) {
        EventRecord record;
        QZNetscapePluginView::getCarbonEventWithEvent(&record,
            *NSEvent::mouseEventWithType(NSLeftMouseDown, {}, 0, c.timestamp, nullptr));
        EXPECT_EQ(fields(record).when, c.when) << c.timestamp;
    }
}

TEST(EventFillers, WindowPointsToGlobalPoints)
{
    // Cocoa counts y upwards from the bottom of the screen, the record's v downwards from the top,
    // so v depends on this height. For (10.7, 20.2) in the window at (100, 50), the screen point
    // is (110.7, 70.2), which gives h = 110 and v = 1024 - 70.2 = 953.8, stored as 953.
    NSScreen::setMainScreenSize({1280, 1024});
    auto window = NSWindow::windowWithContentRect(NSMakeRect(100, 50, 400, 300));
    const struct {
        NSWindow* window;
        NSPoint location;
        int v, h;
    } cases[] = {
        {window.get(), {-100, -50}, 1024, 0}, // the main screen's bottom-left corner
        {window.get(), {0, 0}, 974, 100},
        {window.get(), {10.7, 20.2}, 953, 110},
        {nullptr, {5, 1024}, 0, 5}, // no window: the location is a screen point
    };
    for (const auto& c : cases) {
        EventRecord record;
        QZNetscapePluginView::getCarbonEventWithEvent(&record,
            *NSEvent::mouseEventWithType(NSLeftMouseUp, c.location, 0, 1, c.window));
        const Fields f = fields(record);
        EXPECT_EQ(f.v, c.v) << c.location.x << "," << c.location.y;
        EXPECT_EQ(f.h, c.h) << c.location.x << "," << c.location.y;
        // The kind and the message stay 0 even for a mouse-up: this filler does not derive them
        // from the event.
        EXPECT_EQ(f.what, 0u);
        EXPECT_EQ(f.message, 0u);
    }
}

TEST(EventFillers, CurrentStateFromTheSystem)
{
    // The point is written v first, so 300 is the vertical coordinate.
    VNLSystemSetGlobalMouse({300, 200});
    VNLSystemSetCurrentKeyModifiers(shiftKey | optionKey);
    VNLSystemSetButton(false);
    EventRecord record;
    QZNetscapePluginView::getCarbonEvent(&record);
    Fields f = fields(record);
    EXPECT_EQ(f.v, 300);
    EXPECT_EQ(f.h, 200);
    EXPECT_EQ(f.modifiers, unsigned(shiftKey | optionKey | btnState));
    // The tick count may advance between filling the record and this call, so an exact comparison
    // could fail at random.
    EXPECT_NEAR(double(f.when), double(TickCount()), 2);
    VNLSystemSetButton(true);
    QZNetscapePluginView::getCarbonEvent(&record);
    EXPECT_EQ(fields(record).modifiers, unsigned(shiftKey | optionKey));
}

// ---- Dispatch

TEST(EventDispatch, RefusedEventsNeverReachThePlugin)
{
    // One record serves all three blocks, while each block builds its own host and so reads a log
    // of its own.
    EventRecord event;
    QZNetscapePluginView::getCarbonEvent(&event);
    {
        ProbeHost host;
        // With false the view is not put into the window, yet it still starts, which leaves the
        // missing window as the reason for the refusal.
        auto view = host.makeView({}, false);
        ASSERT_TRUE(view->start());
        EXPECT_FALSE(view->sendEvent(&event)) << "no window";
        host.window->setContentView(view);
        // The view now has a window, so being stopped is the one condition that differs from an
        // accepted event.
        view->stop();
        host.log.clear();
        EXPECT_FALSE(view->sendEvent(&event)) << "not started";
        EXPECT_EQ(host.count("NPP_HandleEvent"), 0u);
    }
    {
        ProbeHost host;
        // The probe asks for the user agent from inside NPP_SetWindow, which runs the hook below
        // while that call is still on the stack.
        auto view = host.makeView({{"setwindow-calls", "useragent"}});
        // Starts as true so that the test also fails if the hook never runs.
        bool answer = true;
        host.onUserAgent = [&](QZNetscapePluginView& v) { answer = v.sendEvent(&event); };
        ASSERT_TRUE(view->start());
        EXPECT_FALSE(answer) << "during NPP_SetWindow";
        EXPECT_EQ(host.count("NPP_HandleEvent"), 0u);
    }
    {
        ProbeHost host;
        // This bundle replaces the probe because the refusal under test depends on the plug-in's
        // own entry points; the view itself starts normally.
        auto package = QZNetscapePlugin::create(testpaths::pluginBundle("PkgInfoType"));
        auto view = QZNetscapePluginView::create(NSMakeRect(0, 0, 10, 10), package, "application/x-probe");
        host.window->setContentView(view);
        ASSERT_TRUE(view->start());
        EXPECT_FALSE(view->sendEvent(&event)) << "a plug-in without NPP_HandleEvent";
    }
}

TEST(EventDispatch, TheAnswerIsThePluginsLowByte)
{
    ProbeHost host;
    // The probe takes one answer per event. 256 is 0x100 with a low byte of 0, hence false; 257
    // and -255 both end in 0x01, hence true.
    auto view = host.makeView({{"event-answers", "256 1 0 257 -255"}});
    ASSERT_TRUE(view->start());
    EventRecord event;
    QZNetscapePluginView::getCarbonEvent(&event);
    std::vector<bool> answers;
    for (int i = 0; i < 5; ++i)
        answers.push_back(view->sendEvent(&event));
    EXPECT_EQ(answers, (std::vector<bool>{false, true, false, true, true}));
}

TEST(EventDispatch, TheRecordArrivesWhole)
{
    ProbeHost host;
    auto view = host.makeView();
    ASSERT_TRUE(view->start());
    host.log.clear();
    // The message packs key code 7 above character 0x78. The point is v = -2, h = 3, while the log
    // prints h first. The modifiers are 256 + 128 = 384.
    EventRecord event{keyDown, 0x0778, 1234, {-2, 3}, cmdKey | btnState};
    view->sendEvent(&event);
    EXPECT_THAT(host.lines({"NPP_HandleEvent"}),
        ElementsAre("NPP_HandleEvent what=3 modifiers=384 where=3,-2 key=7 char=0x78 when=1234"));
}

// ---- Null events

TEST(NullEvents, WhereIsTheMouseOnlyInTheKeyWindowWithNoMenuOpen)
{
    ProbeHost host;
    auto view = host.makeView();
    ASSERT_TRUE(view->start());
    // v = 40 and h = 30, which the log shows as 30,40.
    VNLSystemSetGlobalMouse({40, 30});
    const struct {
        const char* what;
        bool key;
        bool menu;
        const char* where;
    } cases[] = {
        {"key window", true, false, "where=30,40"},
        {"another window is key", false, false, "where=-1,-1"},
        {"a menu is open", true, true, "where=-1,-1"},
    };
    // Something else has to become key for the second row, since that takes the key state from the
    // host's window.
    auto other = NSWindow::windowWithContentRect(NSMakeRect(0, 0, 10, 10));
    for (const auto& c : cases) {
        (c.key ? host.window : other)->makeKeyWindow();
        VNLSystemSetTrackedMenu(c.menu ? reinterpret_cast<MenuRef>(0x10) : nullptr);
        // Cleared after the window and menu changes, so that whatever they send does not count as
        // part of the null event.
        host.log.clear();
        view->sendNullEvent();
        // ElementsAre with one matcher also demands that exactly one event was sent.
        EXPECT_THAT(host.lines({"NPP_HandleEvent"}), ElementsAre(HasSubstr(c.where))) << c.what;
    }
    // The last row leaves a menu marked as open, and that state is not tied to this host, so later
    // tests would see it.
    VNLSystemSetTrackedMenu(nullptr);
}

} // namespace
