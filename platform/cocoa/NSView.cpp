/*
 * Maintains a tree of views and handles its attachment to a window, its drawing, hit testing and
 * coordinate conversion. A parent owns its subviews through shared pointers and each subview
 * points back with a raw one, so the methods that change the tree must keep both directions in
 * step. Conversions climb through the superviews to window coordinates and descend again, and
 * drawing and hit testing build on them. A shared focus stack records which view is drawing. Walks
 * that draw or call the move hooks use copies of the subview lists, since such code may change the
 * tree.
 */
#include <Vantorel/Cocoa/NSView.h>

#include <Vantorel/Cocoa/NSGraphicsContext.h>
#include <Vantorel/Cocoa/NSScrollView.h>
#include <Vantorel/Cocoa/NSWindow.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

NSTrackingRectTag nextTrackingTag()
{
    // One counter serves every view, so tags are not reused between views, and the first one is 1
    // rather than 0.
    static NSTrackingRectTag tag = 0;
    return ++tag;
}

// The views focused now, innermost last; not retained (a view leaves the stack before it goes).
std::vector<NSView*>& focusStack()
{
    static std::vector<NSView*> stack;
    return stack;
}

NSRect rectFromCorners(NSPoint a, NSPoint b)
{
    // The corners may come in any order: (3, 8) and (1, 2) give origin (1, 2) and size 2 by 6.
    return NSMakeRect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(a.x - b.x), std::abs(a.y - b.y));
}

} // namespace

std::shared_ptr<NSView> NSView::viewWithFrame(const NSRect& frame)
{
    std::shared_ptr<NSView> view(new NSView);
    return view->initWithFrame(frame) ? view : nullptr;
}

NSView::~NSView()
{
    auto& stack = focusStack();
    stack.erase(std::remove(stack.begin(), stack.end(), this), stack.end());
    // Subviews may outlive this view through other owners, and would otherwise keep a dangling
    // superview pointer.
    for (const auto& subview : subviews_)
        subview->superview_ = nullptr;
}

bool NSView::initWithFrame(const NSRect& frame)
{
    frame_ = frame;
    return true;
}

void NSView::setFrame(const NSRect& frame)
{
    if (frame == frame_)
        return;
    frame_ = frame;
    renewGStateTree();
}

// A change of place affects the whole subtree, because each view's window position depends on all
// its ancestors. The held references keep the views alive while overrides of renewGState() run.
void NSView::renewGStateTree()
{
    const auto self = retained<NSView>();
    renewGState();
    const auto subviews = subviews_;
    for (const auto& subview : subviews)
        subview->renewGStateTree();
}

// A view counts as its own descendant, which addSubview() relies on to refuse adding a view to
// itself. Null gives false.
bool NSView::isDescendantOf(const NSView* view) const
{
    for (const NSView* v = this; v; v = v->superview_) {
        if (v == view)
            return true;
    }
    return false;
}

NSScrollView* NSView::enclosingScrollView() const
{
    for (NSView* v = superview_; v; v = v->superview_) {
        if (auto* scrollView = dynamic_cast<NSScrollView*>(v))
            return scrollView;
    }
    return nullptr;
}

void NSView::willMoveToWindowTree(NSWindow* newWindow)
{
    viewWillMoveToWindow(newWindow);
    const auto subviews = subviews_;
    for (const auto& subview : subviews)
        subview->willMoveToWindowTree(newWindow);
}

void NSView::setWindowTree(NSWindow* newWindow)
{
    window_ = newWindow;
    // No hook runs during this pass, so the live list can be walked without a copy.
    for (const auto& subview : subviews_)
        subview->setWindowTree(newWindow);
}

void NSView::didMoveToWindowTree()
{
    viewDidMoveToWindow();
    const auto subviews = subviews_;
    for (const auto& subview : subviews)
        subview->didMoveToWindowTree();
}

void NSView::moveToWindow(NSWindow* newWindow)
{
    if (newWindow == window_)
        return;
    // Three complete passes: all views hear of the move while window_ still names the old window,
    // then every pointer changes, and only then do the "did" hooks run. Merged into one pass, a
    // hook could see a subtree split between two windows.
    willMoveToWindowTree(newWindow);
    setWindowTree(newWindow);
    didMoveToWindowTree();
}

void NSView::addSubview(const std::shared_ptr<NSView>& view)
{
    // Adding this view or one of its ancestors would close a loop, and the walks up and down the
    // tree would not end.
    if (!view || isDescendantOf(view.get()))
        return;
    const auto self = retained<NSView>();
    const auto keep = view;
    // Adding a view again to the same superview skips the superview hooks but still moves it to
    // the end: A, B, C becomes B, C, A. The last subview is drawn last and hit first.
    const bool superviewChanges = view->superview_ != this;
    if (superviewChanges)
        view->viewWillMoveToSuperview(this);
    if (view->window_ != window_)
        view->willMoveToWindowTree(window_);
    // The superview is read again here because the hooks above may have moved the view.
    if (NSView* old = view->superview_)
        std::erase(old->subviews_, view);
    subviews_.push_back(view);
    view->superview_ = this;
    if (view->window_ != window_) {
        view->setWindowTree(window_);
        view->didMoveToWindowTree();
    }
    if (superviewChanges)
        view->viewDidMoveToSuperview();
    view->renewGStateTree();
}

void NSView::removeFromSuperview()
{
    if (!superview_)
        return;
    // The superview's list may hold the only reference, and it is erased below while hooks are
    // still to run.
    const auto self = retained<NSView>();
    viewWillMoveToSuperview(nullptr);
    if (window_)
        willMoveToWindowTree(nullptr);
    // A hook may have moved the view meanwhile.
    if (NSView* old = std::exchange(superview_, nullptr))
        std::erase_if(old->subviews_, [this](const auto& v) { return v.get() == this; });
    // Tested again, since the hooks may have changed the window as well.
    if (window_) {
        setWindowTree(nullptr);
        didMoveToWindowTree();
    }
    viewDidMoveToSuperview();
}

void NSView::viewWillMoveToWindow(NSWindow*) { }
void NSView::viewWillMoveToSuperview(NSView*) { }
void NSView::viewDidMoveToWindow() { }
void NSView::viewDidMoveToSuperview() { }
void NSView::drawRect(const NSRect&) { }
void NSView::renewGState() { }

bool NSView::isFlipped() const
{
    return false;
}

bool NSView::isOpaque() const
{
    return false;
}

void NSView::setNeedsDisplay(bool flag)
{
    if (flag)
        setNeedsDisplayInRect(bounds());
    else {
        needsDisplay_ = false;
        dirtyRect_ = NSZeroRect;
    }
}

void NSView::setNeedsDisplayInRect(const NSRect& rect)
{
    needsDisplay_ = true;
    // Dirty areas merge into one bounding rectangle: 10 by 10 squares at (0, 0) and (90, 90) leave
    // a dirty area of 100 by 100.
    dirtyRect_ = NSUnionRect(dirtyRect_, rect);
}

void NSView::display()
{
    // Returning here hides the whole subtree, as subviews are only reached through this view.
    if (hidden_)
        return;
    const auto self = retained<NSView>();
    // Cleared before drawing, so a redraw requested from inside drawRect() stays pending for the
    // next pass.
    needsDisplay_ = false;
    dirtyRect_ = NSZeroRect;
    drawInPass(bounds());
    const auto subviews = subviews_;
    for (const auto& subview : subviews)
        subview->display();
}

void NSView::displayIfNeeded()
{
    if (hidden_)
        return;
    const auto self = retained<NSView>();
    if (needsDisplay_) {
        // Dirt that lies entirely outside the bounds clears the flag without any drawing.
        const NSRect dirty = NSIntersectionRect(dirtyRect_, bounds());
        needsDisplay_ = false;
        dirtyRect_ = NSZeroRect;
        if (!NSIsEmptyRect(dirty))
            drawInPass(dirty);
    }
    // Visited even when this view is clean, because each subview tracks its own dirty area.
    const auto subviews = subviews_;
    for (const auto& subview : subviews)
        subview->displayIfNeeded();
}

// ---- Events: responder chain, hit testing, tracking rectangles.

NSResponder* NSView::nextResponder() const
{
    if (superview_)
        return superview_;
    return window_;
}

NSView* NSView::hitTest(const NSPoint& pointInSuperview)
{
    // The point comes in the superview's coordinates, or the window's for a root view. Once
    // converted, it is in the space the subviews expect for their own call.
    const NSPoint point = convertPointFromView(pointInSuperview, superview_);
    if (!NSPointInRect(point, bounds()))
        return nullptr;
    // Backwards, because later subviews are drawn over earlier ones and the topmost must win.
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        if (NSView* hit = (*it)->hitTest(point))
            return hit;
    }
    return this;
}

NSTrackingRectTag NSView::addTrackingRect(const NSRect& rect, NSResponder* owner, void* userData, bool assumeInside)
{
    const NSTrackingRectTag tag = nextTrackingTag();
    NSTrackingRect& tracking = trackingRects_[tag];
    tracking.rect = rect;
    if (owner)
        tracking.owner = owner->weak_from_this();
    // The weak reference tells whether the owner still lives, and the raw pointer is the one that
    // gets called. Without an owner the weak reference stays empty and no crossing is reported.
    tracking.ownerPointer = owner;
    tracking.userData = userData;
    // The starting state decides the first crossing: if true, a first event outside the rectangle
    // counts as an exit and one inside reports nothing.
    tracking.inside = assumeInside;
    return tag;
}

NSTrackingRectTag NSView::addTrackingRect(const NSRect& rect, bool assumeInside)
{
    return addTrackingRect(rect, this, nullptr, assumeInside);
}

void NSView::removeTrackingRect(NSTrackingRectTag tag)
{
    trackingRects_.erase(tag);
}

// ---- End of events.

// A point of this view in its superview's coordinates (or the window's, for a root view). The
// bounds origin names the frame's corner; a flipped view measures y down from its top edge; a
// flipped superview places the frame's origin at the subview's top-left corner.
NSPoint NSView::toWindow(NSPoint point) const
{
    const NSPoint local{point.x - boundsOrigin_.x, point.y - boundsOrigin_.y};
    // With a flipped view of height 50 at (10, 20), point (5, 10) has upY 40 and lands at (15, 60)
    // in an unflipped superview, or at (15, 30) in a flipped one.
    const double upY = isFlipped() ? frame_.size.height - local.y : local.y;
    NSPoint inSuper{frame_.origin.x + local.x, frame_.origin.y + upY};
    if (superview_ && superview_->isFlipped())
        inSuper.y = frame_.origin.y + (frame_.size.height - upY);
    return superview_ ? superview_->toWindow(inSuper) : inSuper;
}

// Undoes toWindow() in the opposite order, outermost view first: (15, 60) in the example there
// gives upY 40 and returns to (5, 10).
NSPoint NSView::fromWindow(NSPoint point) const
{
    const NSPoint inSuper = superview_ ? superview_->fromWindow(point) : point;
    const double upY = superview_ && superview_->isFlipped() ? frame_.size.height - (inSuper.y - frame_.origin.y)
                                                             : inSuper.y - frame_.origin.y;
    return {inSuper.x - frame_.origin.x + boundsOrigin_.x, (isFlipped() ? frame_.size.height - upY : upY) + boundsOrigin_.y};
}

NSPoint NSView::convertPointToView(const NSPoint& point, const NSView* view) const
{
    const NSPoint inWindow = toWindow(point);
    // A null view stands for window coordinates, here and in convertPointFromView(). No offset
    // between windows is applied, so both views should belong to the same one.
    return view ? view->fromWindow(inWindow) : inWindow;
}

NSPoint NSView::convertPointFromView(const NSPoint& point, const NSView* view) const
{
    const NSPoint inWindow = view ? view->toWindow(point) : point;
    return fromWindow(inWindow);
}

NSRect NSView::convertRectToView(const NSRect& rect, const NSView* view) const
{
    // Two opposite corners are enough because views do not rotate. A flip swaps top and bottom,
    // which rectFromCorners() puts right.
    return rectFromCorners(convertPointToView(rect.origin, view),
        convertPointToView({NSMaxX(rect), NSMaxY(rect)}, view));
}

NSRect NSView::convertRectFromView(const NSRect& rect, const NSView* view) const
{
    return rectFromCorners(convertPointFromView(rect.origin, view),
        convertPointFromView({NSMaxX(rect), NSMaxY(rect)}, view));
}

// ---- Drawing

void NSView::setBoundsOrigin(const NSPoint& origin)
{
    if (origin == boundsOrigin_)
        return;
    boundsOrigin_ = origin;
    renewGStateTree();
}

NSRect NSView::visibleRect() const
{
    if (!window_)
        return NSZeroRect;
    // A root view counts as visible only when it is its window's content view.
    if (!superview_)
        return window_->contentView().get() == this ? bounds() : NSZeroRect;
    // The recursion clips by the bounds of every ancestor. Hidden views are not considered here;
    // the callers that draw test for that themselves.
    return NSIntersectionRect(bounds(), convertRectFromView(superview_->visibleRect(), superview_));
}

bool NSView::isHiddenOrHasHiddenAncestor() const
{
    for (const NSView* view = this; view; view = view->superview_) {
        if (view->hidden_)
            return true;
    }
    return false;
}

// Returns this view if it is opaque, else the nearest opaque ancestor, else the root even though
// that is not opaque.
NSView* NSView::opaqueAncestor() const
{
    const NSView* view = this;
    while (!view->isOpaque() && view->superview_)
        view = view->superview_;
    return const_cast<NSView*>(view);
}

void NSView::getRectsBeingDrawnCount(const NSRect** rects, long* count) const
{
    // The caller receives a pointer into this member, so it holds only until the next call on the
    // same view.
    rectsBeingDrawn_.clear();
    if (window_) {
        for (const NSRect& inWindow : window_->rectsBeingDrawn()) {
            const NSRect r = NSIntersectionRect(convertRectFromView(inWindow, nullptr), bounds());
            if (!NSIsEmptyRect(r))
                rectsBeingDrawn_.push_back(r);
        }
    }
    if (rects)
        *rects = rectsBeingDrawn_.data();
    if (count)
        *count = long(rectsBeingDrawn_.size());
}

void NSView::focus(const NSRect& clip)
{
    // The caller must have made the target context current, and must later restore the state saved
    // here.
    CGContextRef port = NSGraphicsContext::currentContext()->graphicsPort();
    CGContextSaveGState(port);
    // Views only translate and flip: the image of the origin and of the y unit say it all.
    const NSPoint origin = convertPointToView({0, 0}, nullptr);
    CGContextTranslateCTM(port, origin.x, origin.y);
    // For a flipped view of height 50 at the window's origin, y 0 maps to 50 and y 1 to 49, so the
    // scale is -1; an unflipped view gets +1.
    CGContextScaleCTM(port, 1, convertPointToView({0, 1}, nullptr).y - origin.y);
    CGContextClipToRect(port, CGRectMake(clip.origin.x, clip.origin.y, clip.size.width, clip.size.height));
}

void NSView::drawInPass(const NSRect& rect)
{
    // Held because drawRect() may release the window, whose members are still needed afterwards.
    const auto window = window_ ? window_->retained<NSWindow>() : nullptr;
    const auto context = window ? window->graphicsContext() : nullptr;
    if (!context) {
        drawRect(rect);
        return;
    }
    const NSRect clip = NSIntersectionRect(rect, visibleRect());
    // The outer list is put aside so that a display started from within another view's drawRect()
    // does not lose the rectangles of the pass around it.
    auto outerRects = std::exchange(window->rectsBeingDrawn_, {convertRectToView(clip, nullptr)});
    NSGraphicsContext::saveGraphicsState();
    NSGraphicsContext::setCurrentContext(context);
    focus(clip);
    focusStack().push_back(this);
    drawRect(rect);
    focusStack().pop_back();
    // Undoes the state saved by focus(), before the previously current context comes back.
    CGContextRestoreGState(context->graphicsPort());
    NSGraphicsContext::restoreGraphicsState();
    window->rectsBeingDrawn_ = std::move(outerRects);
}

// False means that nothing was pushed or saved. Each true result must be matched by one
// unlockFocus().
bool NSView::lockFocusIfCanDraw()
{
    const auto context = window_ ? window_->graphicsContext() : nullptr;
    if (!context || isHiddenOrHasHiddenAncestor())
        return false;
    NSGraphicsContext::saveGraphicsState();
    NSGraphicsContext::setCurrentContext(context);
    focus(visibleRect());
    // Remembered because resizing the window replaces its context, and unlockFocus() must restore
    // the state on the one it was saved in.
    focusedContexts_.push_back(context);
    focusStack().push_back(this);
    return true;
}

void NSView::unlockFocus()
{
    if (focusedContexts_.empty())
        return;
    CGContextRestoreGState(focusedContexts_.back()->graphicsPort());
    focusedContexts_.pop_back();
    auto& stack = focusStack();
    // Removes the innermost entry for this view, even if another view lies on top. The base of a
    // reverse iterator points one past its element, hence the extra step.
    if (const auto it = std::find(stack.rbegin(), stack.rend(), this); it != stack.rend())
        stack.erase(std::next(it).base());
    NSGraphicsContext::restoreGraphicsState();
}

NSView* NSView::focusView()
{
    return focusStack().empty() ? nullptr : focusStack().back();
}

void NSView::displayRectIgnoringOpacityInContext(const NSRect& rect, const std::shared_ptr<NSGraphicsContext>& context)
{
    if (!context || hidden_)
        return;
    const auto self = retained<NSView>();
    NSGraphicsContext::saveGraphicsState();
    NSGraphicsContext::setCurrentContext(context);
    CGContextRef port = context->graphicsPort();
    CGContextSaveGState(port);
    // The view's position in its superview is left out, so its lower-left corner falls on the
    // context's origin. A flipped view starts from its top edge with y running down.
    if (isFlipped()) {
        CGContextTranslateCTM(port, 0, frame_.size.height);
        CGContextScaleCTM(port, 1, -1);
    }
    // Bounds that start at y 30 must show that row at the edge, so everything shifts by -30.
    CGContextTranslateCTM(port, -boundsOrigin_.x, -boundsOrigin_.y);
    drawTreeInCurrentContext(NSIntersectionRect(rect, bounds()));
    CGContextRestoreGState(port);
    NSGraphicsContext::restoreGraphicsState();
}

void NSView::drawTreeInCurrentContext(const NSRect& rect)
{
    if (hidden_ || NSIsEmptyRect(rect))
        return;
    CGContextRef port = NSGraphicsContext::currentContext()->graphicsPort();
    CGContextSaveGState(port);
    CGContextClipToRect(port, CGRectMake(rect.origin.x, rect.origin.y, rect.size.width, rect.size.height));
    focusStack().push_back(this);
    drawRect(rect);
    focusStack().pop_back();
    // Restored before the subviews are drawn, so state that drawRect() left behind does not affect
    // them.
    CGContextRestoreGState(port);
    const auto subviews = subviews_;
    for (const auto& subview : subviews) {
        // The area narrows at each level, and subviews that it does not touch are skipped with
        // everything below them.
        const NSRect inSubview = NSIntersectionRect(subview->convertRectFromView(rect, this), subview->bounds());
        if (NSIsEmptyRect(inSubview))
            continue;
        CGContextSaveGState(port);
        // As focus() does against the window: views only translate and flip.
        const NSPoint origin = subview->convertPointToView({0, 0}, this);
        CGContextTranslateCTM(port, origin.x, origin.y);
        CGContextScaleCTM(port, 1, subview->convertPointToView({0, 1}, this).y - origin.y);
        subview->drawTreeInCurrentContext(inSubview);
        CGContextRestoreGState(port);
    }
}
