/*
 * Builds small view trees and windows, changes them, and compares what the views heard, in order,
 * with an expected list. RecordingView appends a line to a log owned by the fixture for its move
 * and draw hooks, so tests clear the log after setup and before the change they check.
 * KeyWindowTest extends the fixture with notification observers that write the sender and the
 * notification name into the same log. The application and the notification center are shared
 * between tests, so that fixture first brings the application into a known state and unregisters
 * its observer at the end.
 */
#include <Vantorel/Cocoa/NSApplication.h>
#include <Vantorel/Cocoa/NSNotificationCenter.h>
#include <Vantorel/Cocoa/NSView.h>
#include <Vantorel/Cocoa/NSWindow.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// Records its hooks as "<name> <hook> <argument>".
class RecordingView : public NSView {
public:
    static std::shared_ptr<RecordingView> make(std::string name, Log& log, const NSRect& frame = NSMakeRect(0, 0, 10, 10))
    {
        // The constructor is private, so std::make_shared could not call it. The frame is set once
        // a shared_ptr owns the view.
        std::shared_ptr<RecordingView> view(new RecordingView(std::move(name), log));
        view->initWithFrame(frame);
        return view;
    }

    // The "will" hooks report their argument, while the "did" hooks ask window() and superview().
    // A "did" line therefore also shows that the property had already changed when the hook ran.
    void viewWillMoveToWindow(NSWindow* w) override { record("willMoveToWindow", w ? "window" : "nil"); }
    void viewWillMoveToSuperview(NSView* v) override { record("willMoveToSuperview", v ? "view" : "nil"); }
    void viewDidMoveToWindow() override { record("didMoveToWindow", window() ? "window" : "nil"); }
    void viewDidMoveToSuperview() override { record("didMoveToSuperview", superview() ? "view" : "nil"); }
    void drawRect(const NSRect& r) override
    {
        // int() drops fractions: a rectangle at (1, 2) of size 14 x 4 is logged as "1,2 14x4".
        record("drawRect", std::to_string(int(r.origin.x)) + "," + std::to_string(int(r.origin.y)) + " "
                + std::to_string(int(r.size.width)) + "x" + std::to_string(int(r.size.height)));
    }
    // Counted rather than logged, so renewals do not get into the exact log comparisons.
    void renewGState() override { ++renewals; }
    bool isFlipped() const override { return flipped; }

    bool flipped = false;
    int renewals = 0;

private:
    RecordingView(std::string name, Log& log) : name_(std::move(name)), log_(log) { }
    void record(const std::string& hook, const std::string& argument) { log_.push_back(name_ + " " + hook + " " + argument); }

    std::string name_;
    // Not owned: the log has to outlive every view that writes to it.
    Log& log_;
};

class ViewTest : public testing::Test {
protected:
    // Declared before the windows and so destroyed after them: a window being destroyed still
    // sends hooks to its content view, which writes here.
    Log log;
    std::shared_ptr<NSWindow> window = NSWindow::windowWithContentRect(NSMakeRect(0, 0, 200, 100));
    std::shared_ptr<NSWindow> otherWindow = NSWindow::windowWithContentRect(NSMakeRect(0, 0, 50, 50));
};

TEST_F(ViewTest, AddingToAViewInAWindowTellsTheViewAndItsSubviews)
{
    auto content = RecordingView::make("content", log);
    window->setContentView(content);
    auto view = RecordingView::make("view", log);
    auto child = RecordingView::make("child", log);
    view->addSubview(child);
    log.clear();

    // The superview pair encloses the window pair, and within the window pair the view hears
    // before its child. The child gets no superview hooks because its own superview stays the
    // same.
    content->addSubview(view);
    EXPECT_EQ(log, (Log{
        "view willMoveToSuperview view",
        "view willMoveToWindow window",
        "child willMoveToWindow window",
        "view didMoveToWindow window",
        "child didMoveToWindow window",
        "view didMoveToSuperview view",
    }));
    EXPECT_EQ(child->window(), window.get());
    EXPECT_EQ(view->superview(), content.get());
}

TEST_F(ViewTest, RemovingFromTheSuperviewLeavesTheWindow)
{
    auto content = RecordingView::make("content", log);
    window->setContentView(content);
    auto view = RecordingView::make("view", log);
    content->addSubview(view);
    std::weak_ptr<NSView> weak = view;
    log.clear();

    // After the reset the superview holds the last strong reference. removeFromSuperview() must
    // keep the view alive until its final hook has run; afterwards raw dangles, and the weak
    // pointer shows that nothing else kept the view.
    NSView* raw = view.get();
    view.reset();
    raw->removeFromSuperview();
    EXPECT_EQ(log, (Log{
        "view willMoveToSuperview nil",
        "view willMoveToWindow nil",
        "view didMoveToWindow nil",
        "view didMoveToSuperview nil",
    }));
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(content->subviews().empty());
}

TEST_F(ViewTest, MovingBetweenSuperviewsOfOneWindowKeepsTheWindow)
{
    auto content = RecordingView::make("content", log);
    window->setContentView(content);
    auto a = RecordingView::make("a", log), b = RecordingView::make("b", log), view = RecordingView::make("view", log);
    content->addSubview(a);
    content->addSubview(b);
    a->addSubview(view);
    log.clear();

    // Adding a view that already has a superview moves it in one step: it hears of the new
    // superview without a "nil" in between, and gets no window hooks because both superviews are
    // in the same window.
    b->addSubview(view);
    EXPECT_EQ(log, (Log{"view willMoveToSuperview view", "view didMoveToSuperview view"}));
    EXPECT_TRUE(a->subviews().empty());
    ASSERT_EQ(b->subviews().size(), 1u);
}

TEST_F(ViewTest, MovingToAnotherWindowAsContentView)
{
    auto view = RecordingView::make("view", log);
    window->setContentView(view);
    log.clear();
    // The view passes straight from one window to the other, again without a "nil" step, and the
    // first window loses its content view. The view also takes the new content size, going from
    // the first window's size to 50 x 50.
    otherWindow->setContentView(view);
    EXPECT_EQ(log, (Log{"view willMoveToWindow window", "view didMoveToWindow window"}));
    EXPECT_EQ(view->window(), otherWindow.get());
    EXPECT_EQ(window->contentView(), nullptr);
    EXPECT_EQ(view->frame(), NSMakeRect(0, 0, 50, 50));
}

TEST_F(ViewTest, ClosedWindowKeepsItsViewsButADestroyedOneLetsThemGo)
{
    auto view = RecordingView::make("view", log);
    window->setContentView(view);
    log.clear();
    window->close();
    EXPECT_TRUE(log.empty());
    // The local variable keeps the view alive past its window, so it can hear the move to nil and
    // be asked for window() afterwards.
    window.reset();
    EXPECT_EQ(log, (Log{"view willMoveToWindow nil", "view didMoveToWindow nil"}));
    EXPECT_EQ(view->window(), nullptr);
}

TEST_F(ViewTest, AddingAnAncestorAsSubviewIsRefused)
{
    auto parent = RecordingView::make("parent", log), child = RecordingView::make("child", log);
    parent->addSubview(child);
    log.clear();
    // Either call would close a loop in the tree. Both are turned down before any hook is sent, so
    // the log stays empty.
    child->addSubview(parent);
    parent->addSubview(parent);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(child->subviews().empty());
}

TEST_F(ViewTest, DisplayMarksAndDrawing)
{
    auto view = RecordingView::make("view", log, NSMakeRect(0, 0, 100, 50));
    auto child = RecordingView::make("child", log, NSMakeRect(5, 5, 20, 20));
    view->addSubview(child);
    window->setContentView(view);
    log.clear();

    view->setNeedsDisplayInRect(NSMakeRect(1, 2, 3, 4));
    view->setNeedsDisplayInRect(NSMakeRect(10, 2, 5, 4));
    EXPECT_TRUE(view->needsDisplay());
    // Marks add up to their bounding rectangle: x runs from 1 to 10 + 5 = 15, giving width 14, and
    // y stays 2 to 6. The gap between the two marks is included.
    EXPECT_EQ(view->dirtyRect(), NSMakeRect(1, 2, 14, 4));
    window->displayIfNeeded();
    // The drawn area overlaps the child, whose frame starts at (5, 5), yet the child is not drawn:
    // displayIfNeeded() goes by each view's own mark.
    EXPECT_EQ(log, (Log{"view drawRect 1,2 14x4"}));
    EXPECT_FALSE(view->needsDisplay());

    log.clear();
    window->displayIfNeeded();
    EXPECT_TRUE(log.empty());
    // Marking a child does not mark its superview, and the rectangle it draws is in its own
    // coordinates, hence 0,0 rather than 5,5.
    child->setNeedsDisplay(true);
    window->displayIfNeeded();
    EXPECT_EQ(log, (Log{"child drawRect 0,0 20x20"}));

    log.clear();
    view->setNeedsDisplay(true);
    view->setNeedsDisplay(false);
    // display() ignores the marks, so the cancelled one makes no difference: the whole tree is
    // drawn, superview first. The view is 200 x 100 here because becoming the content view resized
    // it from 100 x 50.
    window->display();
    EXPECT_EQ(log, (Log{"view drawRect 0,0 200x100", "child drawRect 0,0 20x20"}));
}

TEST_F(ViewTest, FrameChangesRenewTheGraphicsStateOfTheTree)
{
    auto view = RecordingView::make("view", log), child = RecordingView::make("child", log);
    view->addSubview(child);
    window->setContentView(view);
    // Compared as differences, so renewals during setup do not matter.
    const int viewBefore = view->renewals, childBefore = child->renewals;
    window->setFrame(NSMakeRect(30, 40, 200, 100));
    EXPECT_EQ(view->renewals, viewBefore + 1);
    EXPECT_EQ(child->renewals, childBefore + 1);
    // Setting an equal frame counts as no change and renews nothing.
    view->setFrame(view->frame());
    EXPECT_EQ(view->renewals, viewBefore + 1);
}

TEST_F(ViewTest, TrackingRectangleTags)
{
    auto view = NSView::viewWithFrame(NSMakeRect(0, 0, 10, 10));
    const NSTrackingRectTag a = view->addTrackingRect(NSMakeRect(0, 0, 5, 5));
    const NSTrackingRectTag b = view->addTrackingRect(NSMakeRect(0, 0, 10, 10));
    EXPECT_GT(a, 0);
    EXPECT_NE(a, b);
    view->removeTrackingRect(a);
    // Removing a tag that is already gone is harmless and leaves the other rectangle in place.
    view->removeTrackingRect(a);
    ASSERT_EQ(view->trackingRects().size(), 1u);
    EXPECT_EQ(view->trackingRects().begin()->first, b);
}

TEST_F(ViewTest, CoordinatesThroughFlippedAndUnflippedViews)
{
    // Content 200x100 unflipped; a flipped 100x50 view at (10, 20); its child 20x10 at (5, 5).
    auto content = RecordingView::make("content", log, NSMakeRect(0, 0, 200, 100));
    auto flipped = RecordingView::make("flipped", log, NSMakeRect(10, 20, 100, 50));
    flipped->flipped = true;
    auto child = RecordingView::make("child", log, NSMakeRect(5, 5, 20, 10));
    window->setContentView(content);
    content->addSubview(flipped);
    flipped->addSubview(child);

    struct Case {
        const NSView* view;
        NSPoint local;
        NSPoint inWindow;
    } cases[] = {
        {flipped.get(), {0, 0}, {10, 70}},
        {flipped.get(), {0, 50}, {10, 20}},
        {child.get(), {0, 0}, {15, 55}},
        {child.get(), {0, 10}, {15, 65}},
    };
    // In the flipped view y runs down from its top edge, at window y 20 + 50 = 70. The child is
    // unflipped, so its (0, 0) is its bottom edge, at 5 + 10 = 15 in the flipped view and 70 - 15
    // = 55 in the window. A null view stands for window coordinates.
    for (const Case& c : cases) {
        EXPECT_EQ(c.view->convertPointToView(c.local, nullptr), c.inWindow);
        EXPECT_EQ(c.view->convertPointFromView(c.inWindow, nullptr), c.local);
    }
    // Flipping swaps top and bottom, so the converted rectangle starts at the lower corner, y 20,
    // and keeps a positive height.
    EXPECT_EQ(flipped->convertRectToView(flipped->bounds(), nullptr), NSMakeRect(10, 20, 100, 50));
    EXPECT_EQ(child->convertPointToView({0, 0}, flipped.get()), (NSPoint{5, 15}));
}

class KeyWindowTest : public ViewTest {
protected:
    struct Thing : NSObject { };
    std::shared_ptr<Thing> observer = std::make_shared<Thing>();
    const std::shared_ptr<NSApplication>& application = NSApplication::sharedApplication();

    void SetUp() override
    {
        // Done before the observers are added, so notifications caused by this reset do not reach
        // the log.
        application->activateIgnoringOtherApps(true);
        application->unhide();
        for (const char* name : {NSWindowDidBecomeKeyNotification, NSWindowDidResignKeyNotification,
                 NSWindowWillCloseNotification, NSWindowWillMiniaturizeNotification,
                 NSWindowDidDeminiaturizeNotification, NSApplicationWillHideNotification,
                 NSApplicationDidUnhideNotification}) {
            // A null object subscribes to every sender; the callback tells them apart, and "?"
            // would expose a notification from an unexpected one.
            NSNotificationCenter::defaultCenter().addObserver(observer.get(), name, nullptr, [this](const NSNotification& n) {
                const std::string who = n.object == window ? "window" : n.object == otherWindow ? "other" : n.object == application ? "app" : "?";
                log.push_back(who + " " + n.name);
            });
        }
    }
    // The callbacks capture the fixture, while the center lives on. They have to go before the
    // fixture's members are destroyed.
    void TearDown() override { NSNotificationCenter::defaultCenter().removeObserver(observer.get()); }
};

TEST_F(KeyWindowTest, OneKeyWindowAtATime)
{
    window->makeKeyAndOrderFront();
    otherWindow->makeKeyWindow();
    window->makeKeyWindow();
    // The window is already key, so this adds nothing to the log. In each real change the old
    // window resigns before the new one becomes key.
    window->makeKeyWindow();
    EXPECT_EQ(log, (Log{
        "window NSWindowDidBecomeKeyNotification",
        "window NSWindowDidResignKeyNotification",
        "other NSWindowDidBecomeKeyNotification",
        "other NSWindowDidResignKeyNotification",
        "window NSWindowDidBecomeKeyNotification",
    }));
    EXPECT_TRUE(window->isKeyWindow());
    EXPECT_FALSE(otherWindow->isKeyWindow());
}

TEST_F(KeyWindowTest, CloseAndMiniaturize)
{
    window->makeKeyAndOrderFront();
    log.clear();
    window->miniaturize();
    // Already miniaturized, so no second notification is posted.
    window->miniaturize();
    EXPECT_TRUE(window->isMiniaturized());
    window->deminiaturize();
    // The closing notification comes while the window is still key, and the resignation follows.
    // Key state is not handed to the other window.
    window->close();
    EXPECT_EQ(log, (Log{
        "window NSWindowWillMiniaturizeNotification",
        "window NSWindowDidDeminiaturizeNotification",
        "window NSWindowWillCloseNotification",
        "window NSWindowDidResignKeyNotification",
    }));
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(application->keyWindow(), nullptr);
}

TEST_F(KeyWindowTest, HidingTheApplicationTakesAndGivesBackTheKeyState)
{
    window->makeKeyAndOrderFront();
    log.clear();
    application->hide();
    EXPECT_TRUE(application->isHidden());
    EXPECT_FALSE(application->isActive());
    EXPECT_FALSE(window->isKeyWindow());
    // The application remembers which window was key when it was hidden and makes it key again,
    // after announcing that it is unhidden.
    application->unhide();
    EXPECT_TRUE(application->isActive());
    EXPECT_TRUE(window->isKeyWindow());
    EXPECT_EQ(log, (Log{
        "app NSApplicationWillHideNotification",
        "window NSWindowDidResignKeyNotification",
        "app NSApplicationDidUnhideNotification",
        "window NSWindowDidBecomeKeyNotification",
    }));
}

TEST_F(KeyWindowTest, DestroyedKeyWindowIsNoLongerKey)
{
    window->makeKeyWindow();
    // The application must not keep a pointer to the destroyed window; otherwise the next
    // makeKeyWindow() would have a dead window to resign.
    window.reset();
    EXPECT_EQ(application->keyWindow(), nullptr);
    otherWindow->makeKeyWindow();
    EXPECT_TRUE(otherWindow->isKeyWindow());
}

} // namespace
