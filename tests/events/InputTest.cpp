// Mouse, focus and keys of the plug-in view, driven through its window with Cocoa events as a
// host feeds them, read back from the probe's log of event records.
#include <Vantorel/Cocoa/NSCursor.h>
#include <Vantorel/Cocoa/NSEvent.h>
#include <Vantorel/Cocoa/NSScreen.h>
#include <Vantorel/QZNetscapePluginView.h>
#include <Vantorel/System/SystemControls.h>
#include <Vantorel/System/TextServices.h>

#include "ProbeHost.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using Lines = std::vector<std::string>;

// A container as content view (it records the right presses that reach it), the plug-in view
// at (50, 50) 200 x 100 in it, the window key and with a Carbon window reference.
class Input : public testing::Test {
protected:
    class Container : public NSView {
    public:
        // The press is counted and not passed on, so the count shows that the plug-in view let it
        // through to its superview.
        void rightMouseDown(const std::shared_ptr<NSEvent>&) override { ++rightPresses; }
        int rightPresses = 0;
    };

    void SetUp() override
    {
        // The height of 768 enters every global v expected in this file.
        NSScreen::setMainScreenSize({1024, 768});
        // The button and modifier state is set rather than assumed, because it is shared by the
        // tests and EditActionsAreCommandKeyPresses leaves shiftKey set.
        VNLSystemSetButton(false);
        VNLSystemSetCurrentKeyModifiers(0);
        // With its origin at (0, 0), window coordinates are also screen coordinates.
        host.window->setFrame(NSMakeRect(0, 0, 400, 300));
        host.window->setContentView(container);
        host.window->makeKeyAndOrderFront();
    }
    // Runs before the fixture's members are destroyed, while the window can still supply its
    // reference.
    void TearDown() override { VNLSystemDisposeWindowEventTarget(host.window->windowRef()); }

    // The view gets its frame and superview before it starts, so it starts inside the window. The
    // log is cleared last, so events() begins after the start-up calls. The container and the
    // returned pointer both refer to the view; tests that drop it must release both.
    std::shared_ptr<QZNetscapePluginView> startedView(const ProbeHost::Attributes& attributes = {})
    {
        auto view = host.makeView(attributes, false);
        view->setFrame(NSMakeRect(50, 50, 200, 100));
        container->addSubview(view);
        // EXPECT is used because ASSERT returns without a value, which this function's return type
        // does not permit.
        EXPECT_TRUE(view->start());
        host.log.clear();
        return view;
    }
    // The location is in window coordinates with y upwards. The fixed timestamp of 10 seconds has
    // no effect on events(), which cuts the time off.
    void mouse(NSEventType type, double x, double y, NSEventModifierFlags flags = 0)
    {
        host.window->sendEvent(NSEvent::mouseEventWithType(type, {x, y}, flags, 10, host.window.get()));
    }
    // The same text serves as the characters with and without modifiers. The optional bytes give
    // the character codes separately, which lets a test deliver a two-byte character.
    void key(NSEventType type, const std::string& characters, unsigned short keyCode,
        std::optional<std::string> bytes = std::nullopt)
    {
        host.window->sendEvent(NSEvent::keyEventWithType(type, {}, 0, 10, host.window.get(), characters, characters,
            false, keyCode, std::move(bytes)));
    }
    // Reduces the log to what input caused: null events are left out, and each line ends before
    // its time, which varies from run to run. A line without a time is kept whole, since substr
    // accepts npos as its length.
    Lines events() const
    {
        Lines result;
        for (const std::string& line : host.lines({"NPP_HandleEvent"})) {
            if (line.find("what=0 ") == std::string::npos)
                result.push_back(line.substr(0, line.find(" when=")));
        }
        return result;
    }

    ProbeHost host;
    std::shared_ptr<Container> container{new Container};
};

TEST_F(Input, AWindowDrivesClicksDragsCrossingsFocusAndTyping)
{
    auto view = startedView();
    mouse(NSMouseMoved, 60, 60);            // enters the tracking rectangle
    mouse(NSLeftMouseDown, 60, 60);         // focuses the view, then the press
    mouse(NSLeftMouseDragged, 70, 65);      // not the plug-in's
    mouse(NSLeftMouseUp, 70, 65);
    mouse(NSRightMouseDown, 60, 60);
    mouse(NSRightMouseUp, 60, 60);
    // Each byte becomes a key-down of its own, both with key code 0.
    key(NSKeyDown, "\xE3\x81\x82", 0, "\x82\xA0"); // a two-byte character
    // The release is a single event. Its place comes from the key event's own location (0, 0),
    // hence 0,768, and its character is the '?' used when no Mac encoding fits.
    key(NSKeyUp, "\xE3\x81\x82", 0, "\x82\xA0");
    mouse(NSMouseMoved, 10, 10);            // leaves it
    // Window (60, 60) is screen (60, 60): global v = 768 - 60.
    EXPECT_EQ(events(), (Lines{
        "NPP_HandleEvent what=33 modifiers=128 where=60,708 message=0x0",
        "NPP_HandleEvent what=31 modifiers=0 where=60,708 message=0x0",
        "NPP_HandleEvent what=1 modifiers=0 where=60,708 message=0x0",
        "NPP_HandleEvent what=2 modifiers=128 where=70,703 message=0x0",
        "NPP_HandleEvent what=1 modifiers=4096 where=60,708 message=0x0",
        "NPP_HandleEvent what=2 modifiers=128 where=60,708 message=0x0",
        "NPP_HandleEvent what=3 modifiers=128 where=60,708 key=0 char=0x82",
        "NPP_HandleEvent what=3 modifiers=128 where=60,708 key=0 char=0xA0",
        "NPP_HandleEvent what=4 modifiers=128 where=0,768 key=0 char=0x3F",
        "NPP_HandleEvent what=33 modifiers=128 where=10,758 message=0x0",
    }));
    EXPECT_EQ(host.window->firstResponder(), view.get());
    EXPECT_TRUE(view->hasFocus());
}

TEST_F(Input, RightClicksFollowTheSwitchButReleasesAlwaysReachThePlugin)
{
    auto view = startedView();
    view->setSendRightClick(false);
    // No move came before, so the press itself first brings the crossing event, which is why 33 is
    // expected. No what=1 may follow it.
    mouse(NSRightMouseDown, 60, 60);
    mouse(NSRightMouseUp, 60, 60);
    EXPECT_EQ(container->rightPresses, 1) << "the inherited handler had the press";
    EXPECT_THAT(events(), ElementsAre(HasSubstr("what=33"), HasSubstr("what=2 modifiers=128")));
}

TEST_F(Input, LeavingSendsTheCursorEventThenShowsTheArrow)
{
    // The probe calls back only during cursor events (33), so the hook runs exactly while the
    // plug-in handles a crossing.
    auto view = startedView({{"event-calls", "useragent"}, {"event-calls-what", "33"}});
    std::vector<std::string> cursors;
    mouse(NSMouseMoved, 60, 60);
    // Set after entering and before the hook is installed, so the recorded name can come only from
    // the exit.
    NSCursor::openHandCursor()->set();
    host.onUserAgent = [&](QZNetscapePluginView&) { cursors.push_back(NSCursor::currentCursor()->name()); };
    mouse(NSMouseMoved, 10, 10);
    EXPECT_EQ(cursors, (std::vector<std::string>{"openHand"})) << "the cursor while the plug-in hears of the exit";
    EXPECT_EQ(NSCursor::currentCursor(), NSCursor::arrowCursor());
    // Stopping must also take the tracking rectangle out of the view, or crossings would go on
    // being reported for a stopped plug-in.
    view->stop();
    EXPECT_EQ(view->trackingTag(), 0);
    EXPECT_TRUE(view->trackingRects().empty());
}

TEST_F(Input, FocusingTwiceSendsOneFocusEventAndInstallsOneHandler)
{
    auto view = startedView();
    // Focus is given directly first, so the call for the first responder finds the view already
    // focused and must change nothing.
    view->setHasFocus(true);
    host.window->makeFirstResponder(view.get());
    // Each installed handler would send the key once, so a single key event proves a single
    // handler.
    key(NSKeyDown, "a", 0);
    EXPECT_THAT(events(), ElementsAre(HasSubstr("what=31"), HasSubstr("key=0 char=0x61")));
    host.log.clear();
    // Giving up focus sends 32 and removes the handler, so the key that follows finds nobody to
    // deliver it.
    host.window->makeFirstResponder(nullptr);
    key(NSKeyDown, "a", 0);
    EXPECT_THAT(events(), ElementsAre(HasSubstr("what=32"))) << "no handler, no key";
}

TEST_F(Input, AKeyPressThatNeverReachedThePluginHasNoRelease)
{
    auto view = startedView();
    host.window->makeFirstResponder(view.get());
    // The key-down now ends in the input method, so the view's text handler never sees it and the
    // plug-in gets no press.
    VNLSystemSetInputMethodSwallowsKeys(true);
    host.log.clear();
    key(NSKeyDown, "a", 0);
    key(NSKeyUp, "a", 0);
    EXPECT_TRUE(events().empty());

    key(NSKeyDown, "a", 0);
    // The null event reaches the plug-in between press and release, and that is enough for the
    // release to be sent. events() hides the null event itself, so only what=4 shows.
    view->sendNullEvent();
    key(NSKeyUp, "a", 0);
    EXPECT_THAT(events(), ElementsAre(HasSubstr("what=4"))) << "another event passed the window test in between";
    // The switch is not part of the fixture and would swallow the keys of later tests.
    VNLSystemSetInputMethodSwallowsKeys(false);
}

TEST_F(Input, KeyReleaseMessages)
{
    // The message is the key code times 256 plus one character byte, tried as Mac Roman, then as
    // Mac Cyrillic, then '?'. For key code 14 that is 14 * 256 + 0x8E = 3726. Only the first
    // character counts, an empty string gives 0, and the key code is not cut to eight bits: 0xFFFF
    // gives 16776960 + 97.
    const struct {
        const char* what;
        std::string characters;
        unsigned short keyCode;
        uint32_t message;
    } cases[] = {
        {"ASCII", "a", 0, 0x61},
        {"Mac Roman", "\xC3\xA9", 14, 14 * 256 + 0x8E},
        {"first byte of two", "ab", 3, 3 * 256 + 'a'},
        {"Mac Cyrillic", "\xD0\x96", 6, 6 * 256 + 0x86},
        {"neither: lossy Cyrillic", "\xE4\xB8\xAD", 1, 256 + '?'},
        {"no characters", "", 5, 5 * 256},
        {"wide key code", "a", 0xFFFF, 0xFFFFu * 256 + 'a'},
    };
    for (const auto& c : cases) {
        auto event = NSEvent::keyEventWithType(NSKeyUp, {}, 0, 0, nullptr, c.characters, c.characters, false, c.keyCode);
        EXPECT_EQ(QZNetscapePluginView::keyMessageForEvent(*event), c.message) << c.what;
    }
}

TEST_F(Input, EditActionsAreCommandKeyPresses)
{
    auto view = startedView();
    host.window->makeFirstResponder(view.get());
    // Shift is held to show that the command key is added to the current modifiers: 256 + 512 +
    // 128 = 896.
    VNLSystemSetCurrentKeyModifiers(shiftKey);
    host.log.clear();
    const struct {
        NSResponder::ActionMessage action;
        const char* message;
    } cases[] = {
        {&NSResponder::cut, "key=7 char=0x78"},
        {&NSResponder::copy, "key=8 char=0x63"},
        {&NSResponder::paste, "key=9 char=0x76"},
        {&NSResponder::selectAll, "key=0 char=0x61"},
    };
    for (const auto& c : cases) {
        host.log.clear();
        // The window passes the action to its first responder, the view. One event is expected for
        // each action, so no key release follows the press.
        host.window->tryToPerformWith(c.action, nullptr);
        EXPECT_THAT(events(), ElementsAre(HasSubstr(std::string("what=3 modifiers=896 where=") ))) << c.message;
        EXPECT_THAT(events(), ElementsAre(HasSubstr(c.message)));
    }
}

TEST_F(Input, AFocusedViewKeepsItsKeysAcrossARestart)
{
    auto view = startedView();
    host.window->makeFirstResponder(view.get());
    // The view stays first responder throughout, so no new focus change installs the key handler;
    // the restart itself has to restore it.
    view->stop();
    ASSERT_TRUE(view->start());
    host.log.clear();
    key(NSKeyDown, "a", 0);
    EXPECT_THAT(events(), ElementsAre(HasSubstr("key=0 char=0x61")));
}

TEST_F(Input, TheHandlerHoldsTheViewAcrossItsBytes)
{
    // The probe calls back on key-down, so the hook runs while the handler is still between the
    // first byte and the second.
    auto view = startedView({{"event-calls", "useragent"}, {"event-calls-what", "3"}});
    host.window->makeFirstResponder(view.get());
    std::weak_ptr<QZNetscapePluginView> weak = view;
    // Removing the view and resetting the captured pointer gives up the superview's hold and the
    // test's. From then on v stays valid only through the handler's own hold.
    host.onUserAgent = [&](QZNetscapePluginView& v) {
        v.removeFromSuperview();
        view.reset();
    };
    host.log.clear();
    // Straight to text input, as an input method handing over its text later would: nothing
    // but the handler holds the view.
    auto press = NSEvent::keyEventWithType(NSKeyDown, {}, 0, 10, host.window.get(), "", "", false, 0, "\x82\xA0");
    TSMProcessRawKeyEvent(press->_eventRef());
    // The handler's hold must end with the call; one kept longer would leak the view and delay
    // NPP_Destroy.
    EXPECT_TRUE(weak.expired());
    EXPECT_THAT(events(), ElementsAre(HasSubstr("char=0x82"), HasSubstr("what=32")))
        << "the second byte found the view out of its window";
    EXPECT_EQ(host.count("NPP_Destroy"), 1u);
}

TEST_F(Input, APluginStopsItsViewOrTheHostDropsItFromInsideAnEvent)
{
    // The input below produces each of these kinds: the move 33, the press 31 and then 1, the key
    // 3. Every kind is tried with the view stopped and with it dropped.
    for (const char* what : {"1", "3", "31", "33"}) {
        for (bool drop : {false, true}) {
            auto view = startedView({{"event-calls", "useragent"}, {"event-calls-what", what}});
            std::weak_ptr<QZNetscapePluginView> weak = view;
            if (drop) {
                host.onUserAgent = [&](QZNetscapePluginView& v) {
                    v.removeFromSuperview();
                    view.reset();
                };
            } else
                host.onUserAgent = [](QZNetscapePluginView& v) { v.stop(); };
            // The whole sequence runs whatever the kind, so the events after the stop or drop also
            // meet a view that has ended or gone. The last move leaves the mouse outside the
            // rectangle for the next round.
            mouse(NSMouseMoved, 60, 60);
            mouse(NSLeftMouseDown, 60, 60);
            key(NSKeyDown, "a", 0);
            key(NSKeyUp, "a", 0);
            mouse(NSMouseMoved, 10, 10);
            // startedView clears the log, so the count covers this round alone.
            EXPECT_EQ(host.count("NPP_Destroy"), 1u) << what << (drop ? " dropped" : " stopped");
            if (drop) {
                EXPECT_TRUE(weak.expired()) << what;
                continue;
            }
            EXPECT_FALSE(view->isStarted()) << what;
            const auto lines = host.lines();
            const auto destroy = std::find(lines.begin(), lines.end(), "NPP_Destroy save=null");
            // Counts from the NPP_Destroy line onwards, so events delivered before the end are
            // allowed.
            EXPECT_EQ(std::count_if(destroy, lines.end(), [](const auto& l) { return l.rfind("NPP_HandleEvent", 0) == 0; }), 0)
                << what << ": nothing reaches the plug-in after its end";
            // A stopped view is still in the container and would lie beneath the next round's
            // view; a dropped one has already been removed.
            view->removeFromSuperview();
        }
    }
}

TEST_F(Input, AHandlerWithUnreadableParametersSendsNothing)
{
    auto view = startedView();
    // Each call to the handler gets one step further: first no raw event, then a raw event without
    // characters, then characters stored under typeUInt32. Every time it must return noErr and
    // send nothing.
    EventRef text = nullptr, raw = nullptr;
    CreateEvent(nullptr, kEventClassTextInput, kEventTextInputUnicodeForKeyEvent, 0, 0, &text);
    CreateEvent(nullptr, kEventClassKeyboard, kEventRawKeyDown, 0, 0, &raw);
    EXPECT_EQ(QZNetscapePluginView::TSMEventHandler(nullptr, text, view.get()), noErr) << "no raw event";
    SetEventParameter(text, kEventParamTextInputSendKeyboardEvent, typeEventRef, sizeof raw, &raw);
    EXPECT_EQ(QZNetscapePluginView::TSMEventHandler(nullptr, text, view.get()), noErr) << "no character bytes";
    SetEventParameter(raw, kEventParamKeyMacCharCodes, typeUInt32, 1, "a");
    EXPECT_EQ(QZNetscapePluginView::TSMEventHandler(nullptr, text, view.get()), noErr) << "bytes of another type";
    EXPECT_TRUE(events().empty());
    // Both events came from CreateEvent, so the test owns a reference to each and gives it back.
    ReleaseEvent(raw);
    ReleaseEvent(text);
}

} // namespace
