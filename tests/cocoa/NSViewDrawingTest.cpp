// Views drawing into their window's backing store: the display pass with its context, transform,
// clip and rectangles being drawn; visibility, hidden views, focus; the window's title bar and
// Carbon record.
#include <Vantorel/Cocoa/NSGraphicsContext.h>
#include <Vantorel/Cocoa/NSView.h>
#include <Vantorel/Cocoa/NSWindow.h>
#include <Vantorel/System/MacWindows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Fills its bounds with one colour through the current context, and notes what the pass told it.
class PaintingView : public NSView {
public:
    // Sets the colour along with the frame because drawRect reads three components without
    // checking that they are there.
    static std::shared_ptr<PaintingView> make(const NSRect& frame, double red, double green, double blue, bool flipped = false)
    {
        std::shared_ptr<PaintingView> view(new PaintingView);
        view->initWithFrame(frame);
        view->colour = {red, green, blue};
        view->flipped = flipped;
        return view;
    }

    // Notes what the pass reports before painting, so the notes are kept even when there is no
    // current context. In that case nothing is filled and draws does not go up.
    void drawRect(const NSRect&) override
    {
        const auto context = NSGraphicsContext::currentContext();
        drewToScreen = context && context->isDrawingToScreen();
        const NSRect* rects = nullptr;
        long count = 0;
        getRectsBeingDrawnCount(&rects, &count);
        // Copied because the pointer is only lent by the view, while the tests compare the
        // rectangles after the pass has ended.
        drawn.assign(rects, rects + count);
        for (NSView* other : watch) {
            other->getRectsBeingDrawnCount(&rects, &count);
            // Adds one entry per watched view at each drawRect and never clears them, unlike
            // drawn, which holds the latest call only.
            watched.emplace_back(rects, rects + count);
        }
        if (!context)
            return;
        CGContextRef port = context->graphicsPort();
        CGContextSetRGBFillColor(port, colour[0], colour[1], colour[2], 1);
        // A band along the top edge of the view's own coordinates first: tells flipped from not.
        const NSRect b = bounds();
        // Reaches 1000 units past the bounds on every side, so only the clip set by the pass keeps
        // the colour inside the view. A missing or wrong clip shows up as stray pixels in the row
        // checks.
        CGContextFillRect(port, CGRectMake(b.origin.x - 1000, b.origin.y - 1000, b.size.width + 2000, b.size.height + 2000));
        ++draws;
    }
    bool isFlipped() const override { return flipped; }
    bool isOpaque() const override { return opaque; }

    std::vector<double> colour;
    bool flipped = false;
    bool opaque = false;
    bool drewToScreen = false;
    int draws = 0;
    std::vector<NSRect> drawn;
    // Not owned: the test must keep these views alive for as long as this view may draw.
    std::vector<NSView*> watch;
    std::vector<std::vector<NSRect>> watched;
};

// The flush makes cairo finish pending drawing before the memory is read. The stride counts bytes
// and may exceed the width times four, so the row is found with a byte pointer and only then
// indexed as 32-bit pixels. The caller must keep x and y inside the image.
uint32_t pixelAt(cairo_surface_t* surface, int x, int y)
{
    cairo_surface_flush(surface);
    const auto* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    return reinterpret_cast<const uint32_t*>(row)[x];
}

// One character per pixel of a row: ' ' background, '-' title bar, 'r', 'g', 'b' painted.
std::string rowOf(cairo_surface_t* surface, int y, int x0, int x1)
{
    // x1 is exclusive and y counts down from the top of the whole image, title bar included. Any
    // other colour, such as a blended edge, becomes '?', so characters stay lined up with pixels.
    std::string text;
    for (int x = x0; x < x1; ++x) {
        switch (pixelAt(surface, x, y)) {
        case NSWindow::backgroundPixel: text += ' '; break;
        case NSWindow::titleBarPixel: text += '-'; break;
        case 0xFFFF0000: text += 'r'; break;
        case 0xFF00FF00: text += 'g'; break;
        case 0xFF0000FF: text += 'b'; break;
        default: text += '?';
        }
    }
    return text;
}

// googletest builds a new fixture for each test, so marks, draw counts and pixels do not carry
// over from one test to the next.
class ViewDrawingTest : public testing::Test {
protected:
    // 40 x 20 content under a 22-pixel title bar: 40 x 42 pixels.
    std::shared_ptr<NSWindow> window = NSWindow::windowWithContentRectStyleMask(NSMakeRect(100, 100, 40, 20), NSTitledWindowMask);
    // Starts with no size; becoming the content view stretches it to 40 x 20. Its blue is the 'b'
    // that the tests expect wherever no subview has painted.
    std::shared_ptr<PaintingView> content = PaintingView::make(NSZeroRect, 0, 0, 1);

    void SetUp() override { window->setContentView(content); }
    // Asks the window each time, since a resize replaces the surface and a stored pointer would go
    // stale.
    cairo_surface_t* pixels() const { return window->backingStore(); }
};

TEST_F(ViewDrawingTest, TitledWindowHasItsTitleBarAboveTheContentInTheBackingStore)
{
    EXPECT_EQ(window->frame(), NSMakeRect(100, 100, 40, 42));
    EXPECT_EQ(content->frame(), NSMakeRect(0, 0, 40, 20));
    ASSERT_NE(pixels(), nullptr);
    EXPECT_EQ(cairo_image_surface_get_width(pixels()), 40);
    EXPECT_EQ(cairo_image_surface_get_height(pixels()), 42);
    // Row 21 is the last of the 22 title bar rows, and row 22 is the first of the content. It is
    // still background because no display pass has run.
    EXPECT_EQ(rowOf(pixels(), 21, 0, 4), "----");
    EXPECT_EQ(rowOf(pixels(), 22, 0, 4), "    ");
    // The window's port is the content: its first pixel is the first below the title bar.
    CGrafPtr port = GetWindowPort(window->windowRef());
    Rect r;
    GetPortBounds(port, &r);
    EXPECT_EQ(r.bottom, 20);
    EXPECT_EQ(r.right, 40);
    // The pixel map covers the title bar too. With its top at -22, port row 0 falls on image row
    // 22, while the base address is still the start of the surface's memory.
    GetPixBounds(GetPortPixMap(port), &r);
    EXPECT_EQ(r.top, -22);
    EXPECT_EQ(GetPixBaseAddr(GetPortPixMap(port)), reinterpret_cast<Ptr>(cairo_image_surface_get_data(pixels())));
}

TEST_F(ViewDrawingTest, AResizeGivesNewPixelsToTheSameWindowReference)
{
    const WindowRef ref = window->windowRef();
    // The frame includes the title bar, so a height of 52 leaves 52 - 22 = 30 for the content.
    window->setFrame(NSMakeRect(100, 100, 60, 52));
    EXPECT_EQ(window->windowRef(), ref);
    EXPECT_EQ(content->frame(), NSMakeRect(0, 0, 60, 30));
    EXPECT_EQ(cairo_image_surface_get_width(pixels()), 60);
    // The port must follow to the new surface, or Carbon drawing would go to the old pixels.
    EXPECT_EQ(GetPixBaseAddr(GetPortPixMap(GetWindowPort(ref))), reinterpret_cast<Ptr>(cairo_image_surface_get_data(pixels())));
    // A window of no size has no pixels and no record; the old reference is dead.
    window->setFrame(NSMakeRect(100, 100, 0, 0));
    EXPECT_EQ(pixels(), nullptr);
    EXPECT_EQ(window->windowRef(), nullptr);
    EXPECT_EQ(GetWindowPort(ref), nullptr);
    // Displaying without a backing store has to do nothing; getting past this call is the check.
    window->display();
}

TEST_F(ViewDrawingTest, DisplayPassGivesEachViewItsCoordinatesClipAndRectangles)
{
    // Half outside the content view at its right; flipped and not.
    auto plain = PaintingView::make(NSMakeRect(30, 2, 20, 4), 1, 0, 0);
    // A flipped view still sits by its frame in the unflipped content, at y 10 to 13. Only the
    // coordinates inside it run downwards.
    auto flipped = PaintingView::make(NSMakeRect(2, 10, 4, 3), 0, 1, 0, true);
    content->addSubview(plain);
    content->addSubview(flipped);
    window->display();
    EXPECT_TRUE(plain->drewToScreen);
    EXPECT_EQ(NSGraphicsContext::currentContext(), nullptr);
    // Content rows run from pixel row 22 (window y 20) to 41 (window y 0).
    EXPECT_EQ(rowOf(pixels(), 41 - 2, 28, 40), "bbrrrrrrrrrr");
    // The red view covers window y 2 to 5, which is pixel rows 39 down to 36, so row 35 below is
    // blue again. Its frame spans x 30 to 50 but the content ends at 40, leaving 10 columns.
    EXPECT_EQ(rowOf(pixels(), 41 - 5, 28, 40), "bbrrrrrrrrrr");
    EXPECT_EQ(rowOf(pixels(), 41 - 6, 28, 40), "bbbbbbbbbbbb");
    EXPECT_EQ(rowOf(pixels(), 41 - 10, 0, 8), "bbggggbb");
    EXPECT_EQ(rowOf(pixels(), 41 - 12, 0, 8), "bbggggbb");
    EXPECT_EQ(rowOf(pixels(), 41 - 13, 0, 8), "bbbbbbbb");
    // Given in the view's own coordinates and already cut to the 10 columns that show.
    EXPECT_EQ(plain->drawn, (std::vector<NSRect>{NSMakeRect(0, 0, 10, 4)}));
    EXPECT_EQ(flipped->drawn, (std::vector<NSRect>{NSMakeRect(0, 0, 4, 3)}));
}

TEST_F(ViewDrawingTest, DisplayIfNeededDrawsOnlyTheMarkedPart)
{
    // Paints everything once, so that what is drawn below comes from the later mark alone.
    window->display();
    auto view = PaintingView::make(NSMakeRect(10, 0, 20, 20), 1, 0, 0, true);
    content->addSubview(view);
    // The drawn list must hold this rectangle and nothing else, so adding the subview may not mark
    // it as a whole.
    view->setNeedsDisplayInRect(NSMakeRect(2, 5, 3, 1));
    window->displayIfNeeded();
    EXPECT_EQ(view->drawn, (std::vector<NSRect>{NSMakeRect(2, 5, 3, 1)}));
    // Flipped: view y 5 is 5 rows below the content's top row (22).
    EXPECT_EQ(rowOf(pixels(), 27, 10, 17), "bbrrrbb");
    // The rows on either side stay blue although drawRect fills far more, so the clip is the
    // marked part and not the whole view.
    EXPECT_EQ(rowOf(pixels(), 26, 10, 17), "bbbbbbb");
    EXPECT_EQ(rowOf(pixels(), 28, 10, 17), "bbbbbbb");
}

TEST_F(ViewDrawingTest, HiddenViewsAndTheirSubviewsAreNotDrawn)
{
    auto parent = PaintingView::make(NSMakeRect(0, 0, 20, 20), 1, 0, 0);
    auto child = PaintingView::make(NSMakeRect(0, 0, 5, 5), 0, 1, 0);
    content->addSubview(parent);
    parent->addSubview(child);
    parent->setHidden(true);
    // Hiding is stored on the parent alone; the child learns of it by looking up through its
    // superviews.
    EXPECT_TRUE(child->isHiddenOrHasHiddenAncestor());
    EXPECT_FALSE(child->isHidden());
    EXPECT_FALSE(content->isHiddenOrHasHiddenAncestor());
    // A refused lock leaves nothing to undo, so no unlockFocus follows.
    EXPECT_FALSE(child->lockFocusIfCanDraw());
    window->display();
    EXPECT_EQ(parent->draws, 0);
    EXPECT_EQ(child->draws, 0);
    EXPECT_EQ(content->draws, 1);
}

TEST_F(ViewDrawingTest, VisibleRectIsWhatTheSuperviewsLeaveShowing)
{
    // Covers content x -5 to 25 and y 10 to 40, of which the 40 x 20 content leaves x 0 to 25 and
    // y 10 to 20.
    auto middle = PaintingView::make(NSMakeRect(-5, 10, 30, 30), 1, 0, 0);
    // Ten of its columns fit before middle's edge at 30. Middle shows its y 0 to 10, and since
    // inner counts from its top at middle y 20, that strip is inner's y 10 to 20.
    auto inner = PaintingView::make(NSMakeRect(20, 0, 20, 20), 0, 1, 0, true);
    content->addSubview(middle);
    middle->addSubview(inner);
    EXPECT_EQ(content->visibleRect(), NSMakeRect(0, 0, 40, 20));
    // middle shows x 5..30 of its own, y 0..10.
    EXPECT_EQ(middle->visibleRect(), NSMakeRect(5, 0, 25, 10));
    // inner (flipped) is cut by the right edge of middle at 30 and by the top of the content.
    EXPECT_EQ(inner->visibleRect(), NSMakeRect(0, 10, 10, 10));
    // Moving the bounds origin renames middle's coordinates without moving its frame. Its visible
    // x now runs from 105 to 130, so inner, still at x 20 to 40, drops out of sight.
    middle->setBoundsOrigin(NSMakePoint(100, 0));
    EXPECT_EQ(middle->visibleRect(), NSMakeRect(105, 0, 25, 10));
    // A null view stands for the window: x is 105 - 100 - 5 = 0 and y is 0 + 10 = 10.
    EXPECT_EQ(middle->convertPointToView(NSMakePoint(105, 0), nullptr), NSMakePoint(0, 10));
    EXPECT_EQ(inner->visibleRect(), NSZeroRect);
    inner->removeFromSuperview();
    EXPECT_EQ(inner->visibleRect(), NSZeroRect);
}

TEST_F(ViewDrawingTest, OpaqueAncestorIsTheNearestOpaqueViewUpwards)
{
    auto middle = PaintingView::make(NSMakeRect(0, 0, 10, 10), 1, 0, 0);
    auto inner = PaintingView::make(NSMakeRect(0, 0, 5, 5), 0, 1, 0);
    content->addSubview(middle);
    middle->addSubview(inner);
    // No view is opaque yet, so the search ends at the topmost one, the content view, and returns
    // that.
    EXPECT_EQ(inner->opaqueAncestor(), content.get());
    middle->opaque = true;
    EXPECT_EQ(inner->opaqueAncestor(), middle.get());
    // The search begins with the view itself, so an opaque view is its own answer.
    inner->opaque = true;
    EXPECT_EQ(inner->opaqueAncestor(), inner.get());
}

TEST_F(ViewDrawingTest, RectsBeingDrawnAreCutToEachViewAndNoneOutsideAPass)
{
    auto view = PaintingView::make(NSMakeRect(10, 5, 10, 10), 1, 0, 0);
    auto away = PaintingView::make(NSMakeRect(30, 0, 5, 5), 1, 0, 0);
    content->addSubview(view);
    content->addSubview(away);
    const NSRect* rects = nullptr;
    // Starts at -1 so that the zero below proves the call wrote to it.
    long count = -1;
    view->getRectsBeingDrawnCount(&rects, &count);
    EXPECT_EQ(count, 0);
    // While the content view draws its marked part, a subview sees its own share of it.
    content->watch = {view.get(), away.get()};
    content->setNeedsDisplayInRect(NSMakeRect(0, 0, 15, 20));
    window->displayIfNeeded();
    EXPECT_EQ(content->drawn, (std::vector<NSRect>{NSMakeRect(0, 0, 15, 20)}));
    // The mark ends at x 15 and the view starts at x 10, so it gets 5 columns over its full height
    // of 10, in its own coordinates. The other view starts at x 30, beyond the mark, and gets an
    // empty list.
    EXPECT_EQ(content->watched, (std::vector<std::vector<NSRect>>{{NSMakeRect(0, 0, 5, 10)}, {}}));
}

TEST_F(ViewDrawingTest, LockFocusGivesTheViewsCoordinatesUntilUnlocked)
{
    auto view = PaintingView::make(NSMakeRect(10, 5, 10, 10), 1, 0, 0, true);
    content->addSubview(view);
    ASSERT_TRUE(view->lockFocusIfCanDraw());
    const auto context = NSGraphicsContext::currentContext();
    // Focus uses the window's own context and not a copy, so the transform and clip set here have
    // to be taken back by unlockFocus.
    ASSERT_EQ(context, window->graphicsContext());
    // Flipped view at window (10, 5..15): its origin is window (10, 15), y going down.
    const CGAffineTransform m = CGContextGetCTM(context->graphicsPort());
    EXPECT_EQ(m.tx, 10);
    EXPECT_EQ(m.ty, 15);
    // Minus one on the y axis is the flip: view y 3 lands at window y 15 - 3 = 12.
    EXPECT_EQ(m.d, -1);
    const CGRect clip = CGContextGetClipBoundingBox(context->graphicsPort());
    EXPECT_EQ(clip.size.width, 10);
    EXPECT_EQ(clip.size.height, 10);
    view->unlockFocus();
    EXPECT_EQ(NSGraphicsContext::currentContext(), nullptr);
    EXPECT_EQ(CGContextGetCTM(window->graphicsContext()->graphicsPort()).tx, 0);
    // One unlock more than there were locks must do no harm.
    view->unlockFocus();
    auto loose = PaintingView::make(NSMakeRect(0, 0, 5, 5), 1, 0, 0);
    // A view in no window has no pixels to draw into, so it cannot take focus.
    EXPECT_FALSE(loose->lockFocusIfCanDraw());
}

TEST(GraphicsContextTest, BitmapContextsDoNotDrawToTheScreen)
{
    // Sixteen pixels for a 4 x 4 bitmap with 16 bytes per row. The bitmap context draws straight
    // into this memory, so it is declared first and outlives the context.
    std::vector<uint32_t> memory(16);
    CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
    CGContextRef bitmap = CGBitmapContextCreate(memory.data(), 4, 4, 8, 16, rgb,
        kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
    auto context = NSGraphicsContext::graphicsContextWithGraphicsPortFlipped(bitmap, true);
    // Drops the test's own reference; from here on the port is reached only through the wrapper.
    CGContextRelease(bitmap);
    ASSERT_NE(context, nullptr);
    EXPECT_FALSE(context->isDrawingToScreen());
    EXPECT_TRUE(context->isFlipped());
    EXPECT_EQ(NSGraphicsContext::graphicsContextWithGraphicsPortFlipped(nullptr, false), nullptr);
    auto window = NSWindow::windowWithContentRect(NSMakeRect(0, 0, 4, 4));
    // Being a screen context belongs to the port, not the wrapper, so a second wrapper around the
    // window's port reports it too.
    auto again = NSGraphicsContext::graphicsContextWithGraphicsPortFlipped(window->graphicsContext()->graphicsPort(), false);
    EXPECT_TRUE(again->isDrawingToScreen());
    CGColorSpaceRelease(rgb);
}

TEST(GraphicsContextTest, SaveAndRestoreNestTheCurrentContext)
{
    auto window = NSWindow::windowWithContentRect(NSMakeRect(0, 0, 4, 4));
    const auto context = window->graphicsContext();
    // Relies on no current context being left behind by whatever ran before in this process.
    EXPECT_FALSE(NSGraphicsContext::currentContextDrawingToScreen());
    // Saves the state with no current context, which the outer restore must bring back.
    NSGraphicsContext::saveGraphicsState();
    NSGraphicsContext::setCurrentContext(context);
    EXPECT_TRUE(NSGraphicsContext::currentContextDrawingToScreen());
    NSGraphicsContext::saveGraphicsState();
    // Made after the inner save, so the matching restore has to undo it, even though the current
    // context is set to null in between. The translation must therefore be restored on the saved
    // context, not on whichever one is current.
    CGContextTranslateCTM(context->graphicsPort(), 3, 0);
    NSGraphicsContext::setCurrentContext(nullptr);
    NSGraphicsContext::restoreGraphicsState();
    EXPECT_EQ(NSGraphicsContext::currentContext(), context);
    EXPECT_EQ(CGContextGetCTM(context->graphicsPort()).tx, 0);
    NSGraphicsContext::restoreGraphicsState();
    EXPECT_EQ(NSGraphicsContext::currentContext(), nullptr);
    // A restore with nothing left to restore must leave the current context null.
    NSGraphicsContext::restoreGraphicsState();
    EXPECT_EQ(NSGraphicsContext::currentContext(), nullptr);
}

} // namespace
