/*
 * Sends hand-made events through a window and checks which views hear them, in what order, and
 * what state remains. RespondingView logs each message, may run a one-time action from inside it,
 * and either handles the message or passes it to the inherited implementation, which takes it up
 * the responder chain. The fixture lays out a fixed tree, so a point in window coordinates decides
 * which view is hit. Further tests change the tree while an event is being delivered, and read
 * back the mouse, button and modifier state that dispatch leaves for the system calls.
 */
#include <Vantorel/Cocoa/NSEvent.h>
#include <Vantorel/Cocoa/NSScreen.h>
#include <Vantorel/Cocoa/NSView.h>
#include <Vantorel/Cocoa/NSWindow.h>
#include <Vantorel/System/Events.h>
#include <Vantorel/System/SystemControls.h>

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// Records what reaches it as "<name> <message>"; handles only the messages in `handles` (the
// others go on up the chain) and can run an action from inside any message.
class RespondingView : public NSView {
public:
    static std::shared_ptr<RespondingView> make(std::string name, Log& log, const NSRect& frame)
    {
        std::shared_ptr<RespondingView> view(new RespondingView(std::move(name), log));
        view->initWithFrame(frame);
        return view;
    }

    // Not logged, unlike the two calls below, so the log shows actual attempts to change focus and
    // not the question that precedes them.
    bool acceptsFirstResponder() override { return accepts; }
    bool becomeFirstResponder() override { return note("become", becomes); }
    bool resignFirstResponder() override { return note("resign", resigns); }

    void mouseDown(const std::shared_ptr<NSEvent>& e) override { on("mouseDown", e, &NSResponder::mouseDown); }
    void mouseUp(const std::shared_ptr<NSEvent>& e) override { on("mouseUp", e, &NSResponder::mouseUp); }
    void mouseDragged(const std::shared_ptr<NSEvent>& e) override { on("mouseDragged", e, &NSResponder::mouseDragged); }
    void mouseMoved(const std::shared_ptr<NSEvent>& e) override { on("mouseMoved", e, &NSResponder::mouseMoved); }
    void rightMouseDown(const std::shared_ptr<NSEvent>& e) override { on("rightMouseDown", e, &NSResponder::rightMouseDown); }
    void rightMouseUp(const std::shared_ptr<NSEvent>& e) override { on("rightMouseUp", e, &NSResponder::rightMouseUp); }
    void scrollWheel(const std::shared_ptr<NSEvent>& e) override { on("scrollWheel", e, &NSResponder::scrollWheel); }
    void keyDown(const std::shared_ptr<NSEvent>& e) override { on("keyDown", e, &NSResponder::keyDown); }
    void keyUp(const std::shared_ptr<NSEvent>& e) override { on("keyUp", e, &NSResponder::keyUp); }
    void flagsChanged(const std::shared_ptr<NSEvent>& e) override { on("flagsChanged", e, &NSResponder::flagsChanged); }
    void mouseEntered(const std::shared_ptr<NSEvent>& e) override
    {
        // The suffix is 1 when the event carries this view's own tag. `handles` lists just
        // "mouseEntered 1", so an entry with a wrong tag would be logged as 0 and climb the chain.
        on("mouseEntered " + std::to_string(e->trackingNumber() == tag), e, &NSResponder::mouseEntered);
    }
    void mouseExited(const std::shared_ptr<NSEvent>& e) override { on("mouseExited", e, &NSResponder::mouseExited); }
    void copy(NSObject* sender) override
    {
        // An action message carries a sender instead of an event, so it cannot go through on().
        if (!note("copy", handles.contains("copy")))
            NSResponder::copy(sender);
    }

    bool accepts = true;
    bool becomes = true;
    bool resigns = true;
    std::set<std::string> handles{"mouseDown", "mouseUp", "mouseDragged", "rightMouseDown", "rightMouseUp", "keyDown",
        "mouseEntered 1", "mouseExited"};
    // Runs once, inside the next logged message, whichever that is.
    std::function<void()> action;
    NSTrackingRectTag tag = 0;

private:
    RespondingView(std::string name, Log& log) : name_(std::move(name)), log_(log) { }
    bool note(const std::string& message, bool answer)
    {
        // Logging comes first because the action may let go of this view. std::exchange moves the
        // action into a local, so it runs once even if it causes further messages, and the
        // callable survives while it runs even if the view does not. The answer was computed by
        // the caller beforehand, so no member is read after the action.
        log_.push_back(name_ + " " + message);
        if (auto run = std::exchange(action, nullptr))
            run();
        return answer;
    }
    void on(const std::string& message, const std::shared_ptr<NSEvent>& e, EventMessage inherited)
    {
        // Stored before note(), whose action may remove the view.
        lastEvent = e;
        if (!note(message, handles.contains(message)))
            passOn(inherited, e);
    }

public:
    // Shares ownership of the event, so a test can inspect it after sendEvent() has returned.
    std::shared_ptr<NSEvent> lastEvent;

private:
    std::string name_;
    Log& log_;
};

class WindowEvents : public testing::Test {
protected:
    void SetUp() override
    {
        // Global mouse positions are measured from the top of the screen, so the expected values
        // in the input state test depend on this height of 800.
        NSScreen::setMainScreenSize({1000, 800});
        window->setFrame(NSMakeRect(100, 200, 300, 200));
        // The content view is created with an empty frame and gets its size from the window here.
        // Without a size, no point would fall inside it.
        window->setContentView(content);
        content->addSubview(left);
        content->addSubview(right);
        // In window coordinates inner covers x 150 to 200 and y 50 to 100, since its frame is
        // relative to right, which starts at x 100.
        right->addSubview(inner);
        content->accepts = false;
    }

    std::shared_ptr<NSEvent> mouse(NSEventType type, double x, double y, NSEventModifierFlags flags = 0)
    {
        return NSEvent::mouseEventWithType(type, {x, y}, flags, 1.5, window.get());
    }
    std::shared_ptr<NSEvent> key(NSEventType type, NSEventModifierFlags flags = 0)
    {
        return NSEvent::keyEventWithType(type, {}, flags, 1.5, window.get(), "a", "a", false, 0);
    }

    // Declared first: the views below are built with a reference to it, and it is destroyed after
    // the window and the views.
    Log log;
    std::shared_ptr<NSWindow> window = NSWindow::windowWithContentRect(NSMakeRect(0, 0, 300, 200));
    std::shared_ptr<RespondingView> content = RespondingView::make("content", log, NSZeroRect);
    std::shared_ptr<RespondingView> left = RespondingView::make("left", log, NSMakeRect(0, 0, 100, 100));
    std::shared_ptr<RespondingView> right = RespondingView::make("right", log, NSMakeRect(100, 0, 200, 200));
    std::shared_ptr<RespondingView> inner = RespondingView::make("inner", log, NSMakeRect(50, 50, 50, 50));
};

TEST_F(WindowEvents, ClicksGoToTheDeepestViewUnderTheMouseWhichBecomesFirstResponder)
{
    // (160, 60) is (60, 60) in right and (10, 10) in inner, so inner is the deepest hit. It
    // becomes first responder before it gets the press.
    window->sendEvent(mouse(NSLeftMouseDown, 160, 60));
    window->sendEvent(mouse(NSLeftMouseDragged, 10, 10));
    window->sendEvent(mouse(NSLeftMouseUp, 10, 10));
    EXPECT_EQ(log, (Log{"inner become", "inner mouseDown", "inner mouseDragged", "inner mouseUp"}))
        << "drags and the release follow the press wherever the mouse goes";
    EXPECT_EQ(window->firstResponder(), inner.get());

    log.clear();
    window->sendEvent(mouse(NSLeftMouseDown, 10, 10));
    EXPECT_EQ(log, (Log{"inner resign", "left become", "left mouseDown"}));

    log.clear();
    // (110, 150) is (10, 150) in right, above inner's top edge at 100, so right itself is hit.
    window->sendEvent(mouse(NSLeftMouseDown, 110, 150));
    EXPECT_EQ(log, (Log{"left resign", "right become", "right mouseDown"}));
}

TEST_F(WindowEvents, AViewThatDoesNotAcceptKeepsTheFocusWhereItWas)
{
    window->makeFirstResponder(left.get());
    inner->accepts = false;
    log.clear();
    // The press is still delivered to inner; just the focus change is skipped, and left is not
    // even asked to resign.
    window->sendEvent(mouse(NSLeftMouseDown, 160, 60));
    EXPECT_EQ(log, (Log{"inner mouseDown"}));
    EXPECT_EQ(window->firstResponder(), left.get());
}

TEST_F(WindowEvents, RightClicksAndUnhandledEventsClimbTheChain)
{
    inner->handles = {};
    window->sendEvent(mouse(NSRightMouseDown, 160, 60));
    // (0, 0) lies over left, but the release goes to the view that got the right press. The scroll
    // finds no view that handles it and climbs as far as content. No "become" appears: right
    // clicks leave the focus alone.
    window->sendEvent(mouse(NSRightMouseUp, 0, 0));
    window->sendEvent(mouse(NSScrollWheel, 160, 60));
    EXPECT_EQ(log, (Log{"inner rightMouseDown", "right rightMouseDown", "inner rightMouseUp", "right rightMouseUp",
                       "inner scrollWheel", "right scrollWheel", "content scrollWheel"}));
}

TEST_F(WindowEvents, KeysAndActionsGoToTheFirstResponderAndUp)
{
    window->makeFirstResponder(inner.get());
    inner->handles = {"keyUp"};
    log.clear();
    window->sendEvent(key(NSKeyDown));
    window->sendEvent(key(NSKeyUp));
    window->sendEvent(key(NSFlagsChanged));
    // Mouse moves go to the first responder and not to the view under the mouse, which at (0, 0)
    // would be left.
    window->sendEvent(mouse(NSMouseMoved, 0, 0));
    right->handles.insert("copy");
    // The action starts at the first responder and stops at right, which now handles it, so
    // content is not asked.
    window->tryToPerformWith(&NSResponder::copy, nullptr);
    EXPECT_EQ(log, (Log{"inner keyDown", "right keyDown", "inner keyUp", "inner flagsChanged", "right flagsChanged",
                       "content flagsChanged", "inner mouseMoved", "right mouseMoved", "content mouseMoved",
                       "inner copy", "right copy"}));
}

TEST_F(WindowEvents, FirstResponderChanges)
{
    EXPECT_EQ(window->firstResponder(), window.get());
    ASSERT_TRUE(window->makeFirstResponder(left.get()));
    EXPECT_TRUE(window->makeFirstResponder(left.get())) << "already first responder: no messages";

    left->resigns = false;
    // A refused resignation ends the attempt: right is never asked, as the missing "right become"
    // between the two "left resign" entries shows.
    EXPECT_FALSE(window->makeFirstResponder(right.get()));
    EXPECT_EQ(window->firstResponder(), left.get());
    left->resigns = true;

    right->becomes = false;
    // By the time right refuses, left has already resigned, so focus falls to the window and does
    // not return to left.
    EXPECT_FALSE(window->makeFirstResponder(right.get()));
    EXPECT_EQ(window->firstResponder(), window.get()) << "the window takes over when the new one refuses";

    auto stranger = RespondingView::make("stranger", log, NSMakeRect(0, 0, 5, 5));
    EXPECT_FALSE(window->makeFirstResponder(stranger.get())) << "not a view of this window";
    EXPECT_EQ(log, (Log{"left become", "left resign", "left resign", "right become"}));

    ASSERT_TRUE(window->makeFirstResponder(inner.get()));
    inner->removeFromSuperview();
    EXPECT_EQ(window->firstResponder(), window.get()) << "a view that left the window is no longer first responder";
    EXPECT_TRUE(window->makeFirstResponder(nullptr));
}

TEST_F(WindowEvents, TrackingRectanglesTellTheirOwnersOfCrossings)
{
    int userData = 0;
    // The last argument says whether the mouse is taken to be inside already. inner starts as
    // outside and left as inside, so the first move to (160, 60) yields an exit for left as well
    // as an entry for inner.
    inner->tag = inner->addTrackingRect(inner->bounds(), inner.get(), &userData, false);
    left->tag = left->addTrackingRect(left->bounds(), true);
    window->sendEvent(mouse(NSMouseMoved, 160, 60));
    // Still within inner, so no crossing. The moves themselves are not logged, as the window is
    // first responder here.
    window->sendEvent(mouse(NSMouseMoved, 170, 70));
    // Drags are checked for crossings too. No press came before it, so no view gets a
    // mouseDragged.
    window->sendEvent(mouse(NSLeftMouseDragged, 10, 10));
    EXPECT_EQ(log, (Log{"left mouseExited", "inner mouseEntered 1", "inner mouseExited", "left mouseEntered 1"}))
        << "exits before entries, each once per crossing";
    ASSERT_TRUE(inner->lastEvent);
    EXPECT_EQ(inner->lastEvent->type(), NSMouseExited);
    EXPECT_EQ(inner->lastEvent->userData(), &userData);
    EXPECT_EQ(inner->lastEvent->window(), window.get());
    EXPECT_EQ(inner->lastEvent->locationInWindow(), NSMakePoint(10, 10));

    log.clear();
    // The mouse is inside left at this point; once the rectangle is gone, leaving that area
    // reports no exit.
    left->removeTrackingRect(left->tag);
    window->sendEvent(mouse(NSMouseMoved, 160, 60));
    EXPECT_EQ(log, (Log{"inner mouseEntered 1"}));
}

TEST_F(WindowEvents, AnOwnerMayLeaveTheWindowWhileItHearsOfACrossing)
{
    inner->tag = inner->addTrackingRect(inner->bounds(), false);
    right->tag = right->addTrackingRect(right->bounds(), false);
    std::weak_ptr<RespondingView> weakInner = inner;
    // right hears first although inner's rectangle was added first. This action takes inner out of
    // the tree and drops the fixture's reference while inner's own entry is still to be delivered.
    right->action = [this] {
        inner->removeFromSuperview();
        inner.reset();
    };
    window->sendEvent(mouse(NSMouseMoved, 160, 60));
    // The crossings are collected before any is delivered, and the views concerned stay alive
    // until then. Once dispatch is over nothing holds inner, and no exit is sent for it later.
    EXPECT_EQ(log, (Log{"right mouseEntered 1", "inner mouseEntered 1"})) << "the crossings seen before the change";
    EXPECT_TRUE(weakInner.expired());
    log.clear();
    window->sendEvent(mouse(NSMouseMoved, 10, 10));
    EXPECT_EQ(log, (Log{"right mouseExited"}));
}

TEST_F(WindowEvents, AViewMayLeaveTheWindowInsideItsMouseDownOrWhileBecomingFirstResponder)
{
    for (bool accepts : {false, true}) {
        log.clear();
        auto view = RespondingView::make("view", log, NSMakeRect(0, 0, 100, 100));
        content->addSubview(view);
        view->accepts = accepts;
        // Captures the local pointer by reference so that the reset drops the test's own
        // reference. With accepts false the action runs inside mouseDown, with true inside
        // becomeFirstResponder, before any mouseDown.
        view->action = [&view] {
            view->removeFromSuperview();
            view.reset();
        };
        window->sendEvent(mouse(NSLeftMouseDown, 10, 10));
        // The pressed view is gone, so the release is dropped; it does not go to left, which is
        // now under the mouse.
        window->sendEvent(mouse(NSLeftMouseUp, 10, 10));
        EXPECT_EQ(log, accepts ? Log{"view become"} : Log{"view mouseDown"}) << "no message after it left";
        EXPECT_EQ(window->firstResponder(), window.get());
    }
}

TEST_F(WindowEvents, DispatchRecordsTheInputStateForTheSystem)
{
    // The button state is global, so it is cleared in case an earlier test left it pressed.
    VNLSystemSetButton(false);
    window->sendEvent(mouse(NSLeftMouseDown, 10, 20, NSShiftKeyMask));
    Point global{};
    GetGlobalMouse(&global);
    // Window (10, 20) is screen (110, 220) with the window at (100, 200). Global y counts down
    // from the top of the 800-high screen, giving 580; x carries over as 110.
    EXPECT_EQ(global.v, 800 - 220);
    EXPECT_EQ(global.h, 110);
    EXPECT_TRUE(Button());
    EXPECT_EQ(GetCurrentKeyModifiers(), uint32_t(shiftKey));

    window->sendEvent(mouse(NSLeftMouseDragged, 30, 40));
    EXPECT_TRUE(Button());
    window->sendEvent(mouse(NSLeftMouseUp, 30, 40));
    EXPECT_FALSE(Button());
    GetGlobalMouse(&global);
    EXPECT_EQ(global.v, 800 - 240);
    EXPECT_EQ(global.h, 130);

    window->sendEvent(key(NSKeyDown, NSCommandKeyMask | NSAlternateKeyMask));
    // Each event's flags replace the recorded modifiers, so the earlier shift is gone.
    EXPECT_EQ(GetCurrentKeyModifiers(), uint32_t(cmdKey | optionKey));
    GetGlobalMouse(&global);
    EXPECT_EQ(global.h, 130) << "a key event says nothing of the mouse";
    // Base and screen coordinates differ just by the window's origin; y points up in both, unlike
    // the global mouse position.
    EXPECT_EQ(window->convertBaseToScreen({1, 2}), NSMakePoint(101, 202));
    EXPECT_EQ(window->convertScreenToBase({101, 202}), NSMakePoint(1, 2));
}

} // namespace
