// Scroll and clip views as views inside them see them: the document view replaced in the clip
// view, the nearest enclosing scroll view, the reflections counted; and the window's mouse
// location read back from the system's global mouse.
#include <Vantorel/Cocoa/NSClipView.h>
#include <Vantorel/Cocoa/NSScreen.h>
#include <Vantorel/Cocoa/NSScrollView.h>
#include <Vantorel/Cocoa/NSWindow.h>
#include <Vantorel/System/SystemControls.h>

#include <gtest/gtest.h>

namespace {

TEST(ScrollView, TheDocumentLivesInTheClipViewAndIsReplacedThere)
{
    auto scrollView = NSScrollView::scrollViewWithFrame(NSMakeRect(0, 0, 100, 80));
    ASSERT_NE(scrollView->contentView(), nullptr);
    EXPECT_EQ(scrollView->contentView()->frame(), NSMakeRect(0, 0, 100, 80));
    auto first = NSView::viewWithFrame(NSMakeRect(0, 0, 300, 300));
    auto second = NSView::viewWithFrame(NSMakeRect(0, 0, 300, 300));
    scrollView->setDocumentView(first);
    // Setting the same document again must not add a second subview; the count below stays at 1.
    scrollView->setDocumentView(first);
    EXPECT_EQ(scrollView->contentView()->subviews().size(), 1u);
    scrollView->setDocumentView(second);
    EXPECT_EQ(scrollView->documentView(), second.get());
    // first is still held by this test, so its superview can be checked after the replacement
    // detached it.
    EXPECT_EQ(first->superview(), nullptr);
    EXPECT_EQ(scrollView->contentView()->subviews().size(), 1u);
}

TEST(ScrollView, AViewFindsTheNearestScrollViewAboveIt)
{
    auto outer = NSScrollView::scrollViewWithFrame(NSMakeRect(0, 0, 200, 200));
    auto inner = NSScrollView::scrollViewWithFrame(NSMakeRect(0, 0, 100, 100));
    auto leaf = NSView::viewWithFrame(NSMakeRect(0, 0, 10, 10));
    // The inner scroll view is itself the document of the outer one. The search therefore has to
    // stop at the nearest one above the leaf, and must not count the view it starts from: inner
    // answers outer, and outer answers null.
    outer->setDocumentView(inner);
    inner->setDocumentView(leaf);
    EXPECT_EQ(leaf->enclosingScrollView(), inner.get());
    EXPECT_EQ(inner->enclosingScrollView(), outer.get());
    EXPECT_EQ(outer->enclosingScrollView(), nullptr);
    // Only the scroll view that is told counts the reflection; it is not passed up to outer.
    inner->reflectScrolledClipView(inner->contentView());
    EXPECT_EQ(inner->reflectCount(), 1);
    EXPECT_EQ(inner->lastReflectedClipView(), inner->contentView());
    EXPECT_EQ(outer->reflectCount(), 0);
}

TEST(ScrollView, TheWindowReadsTheGlobalMouseInItsOwnCoordinates)
{
    NSScreen::setMainScreenSize({800, 600});
    auto window = NSWindow::windowWithContentRect(NSMakeRect(100, 50, 300, 200));
    // In a 300 by 200 window, (299, 199) is still inside the content, while (-40, 250) lies
    // outside it. The last one shows that the location is not clamped to the window. Each point
    // goes out through the window's conversion to the global mouse and must come back exactly.
    for (const NSPoint base : {NSPoint{0, 0}, NSPoint{10, 20}, NSPoint{299, 199}, NSPoint{-40, 250}}) {
        VNLSystemSetGlobalMouse(NSScreen::globalPoint(window->convertBaseToScreen(base)));
        const NSPoint read = window->mouseLocationOutsideOfEventStream();
        EXPECT_EQ(read.x, base.x);
        EXPECT_EQ(read.y, base.y);
    }
}

} // namespace
