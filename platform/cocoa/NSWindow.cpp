/*
 * Manages a window's frame, content view, pixels and child windows, and routes events to its
 * views. A change of size rebuilds the Cairo surface, the graphics context and the window record
 * that shares the pixels, and then resizes the content view. Events first update the recorded
 * input state; key events then go to the first responder, while clicks and drags go to the view
 * under or first pressed by the mouse. Views remembered between events are held weakly and checked
 * before use. Parents own their child windows, and copyPresentation() paints those above over a
 * copy of the parent's pixels.
 */
#include <Vantorel/Cocoa/NSWindow.h>

#include <Vantorel/Cocoa/NSApplication.h>
#include <Vantorel/Cocoa/NSGraphicsContext.h>
#include <Vantorel/Cocoa/NSEvent.h>
#include <Vantorel/Cocoa/NSNotificationCenter.h>
#include <Vantorel/Cocoa/NSScreen.h>
#include <Vantorel/Cocoa/NSView.h>
#include <Vantorel/System/MacWindows.h>
#include <Vantorel/System/SystemControls.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

std::shared_ptr<NSWindow> NSWindow::windowWithContentRect(const NSRect& contentRect)
{
    std::shared_ptr<NSWindow> window(new NSWindow);
    return window->initWithContentRect(contentRect) ? window : nullptr;
}

NSWindow::~NSWindow()
{
    // The view tree may have other owners and outlive the window, so its raw window pointers must
    // be cleared. The key window and the children's parent links are dropped below for the same
    // reason.
    if (contentView_)
        contentView_->moveToWindow(nullptr);
    if (NSApplication::sharedApplication()->keyWindow() == this)
        NSApplication::sharedApplication()->setKeyWindow(nullptr);
    for (const auto& child : children_)
        child->parent_ = nullptr;
    disposeBackingStore();
}

bool NSWindow::initWithContentRect(const NSRect& contentRect)
{
    return initWithContentRectStyleMask(contentRect, NSBorderlessWindowMask);
}

void NSWindow::post(const char* name)
{
    NSNotificationCenter::defaultCenter().postNotificationName(name, retained());
}

void NSWindow::setFrame(const NSRect& frame)
{
    if (frame == frame_)
        return;
    const auto self = retained<NSWindow>();
    const bool resized = frame.size != frame_.size;
    frame_ = frame;
    // Comes before the content view is resized, so that anything the view does in response finds
    // the new context.
    if (resized)
        makeBackingStore();
    if (!contentView_)
        return;
    if (resized)
        contentView_->setFrame({{0, 0}, contentRectForFrameRect(frame).size});
    else
        contentView_->renewGStateTree();
}

void NSWindow::setContentView(const std::shared_ptr<NSView>& view)
{
    if (view == contentView_)
        return;
    const auto self = retained<NSWindow>();
    if (view) {
        view->removeFromSuperview();
        // A content view has no superview, so removeFromSuperview() does not detach it from
        // another window; that window has to forget it here, or both would name the same view.
        if (NSWindow* other = view->window(); other && other != this && other->contentView_ == view)
            other->contentView_.reset();
    }
    // The member is emptied before the old view's hooks run, so they find a window without a
    // content view.
    if (auto old = std::exchange(contentView_, nullptr))
        old->moveToWindow(nullptr);
    if (!view)
        return;
    contentView_ = view;
    // Set directly, because setFrame() would announce the change before the view is in the window;
    // renewGStateTree() does that once the move is complete.
    view->frame_ = {{0, 0}, contentRectForFrameRect(frame_).size};
    view->moveToWindow(this);
    view->renewGStateTree();
}

void NSWindow::makeKeyWindow()
{
    auto& application = NSApplication::sharedApplication();
    NSWindow* previous = application->keyWindow();
    if (previous == this)
        return;
    const auto self = retained<NSWindow>();
    // The old key window resigns first, so its notification precedes the new one's and no window
    // is key in between.
    if (previous)
        previous->resignKeyWindow();
    if (!application->isActive()) {
        // Becomes key when the application is activated.
        application->windowToRestore_ = weak_from_this();
        return;
    }
    // Set before posting, so observers that ask isKeyWindow() get true. resignKeyWindow() likewise
    // clears it before its own notification.
    application->setKeyWindow(this);
    post(NSWindowDidBecomeKeyNotification);
}

void NSWindow::makeKeyAndOrderFront()
{
    orderFront();
    makeKeyWindow();
}

void NSWindow::resignKeyWindow()
{
    if (!isKeyWindow())
        return;
    const auto self = retained<NSWindow>();
    NSApplication::sharedApplication()->setKeyWindow(nullptr);
    post(NSWindowDidResignKeyNotification);
}

bool NSWindow::isKeyWindow() const
{
    return NSApplication::sharedApplication()->keyWindow() == this;
}

void NSWindow::orderOut()
{
    resignKeyWindow();
    visible_ = false;
}

void NSWindow::miniaturize()
{
    if (miniaturized_)
        return;
    const auto self = retained<NSWindow>();
    // Posted while the flag is still false, as the window is only about to change; deminiaturize()
    // posts after its change.
    post(NSWindowWillMiniaturizeNotification);
    miniaturized_ = true;
}

void NSWindow::deminiaturize()
{
    if (!miniaturized_)
        return;
    const auto self = retained<NSWindow>();
    miniaturized_ = false;
    post(NSWindowDidDeminiaturizeNotification);
}

void NSWindow::close()
{
    // Observers may drop the last reference to the window, which still has to be ordered out.
    const auto self = retained<NSWindow>();
    post(NSWindowWillCloseNotification);
    orderOut();
}

void NSWindow::display()
{
    // The local reference keeps the view alive if drawing replaces the content view.
    if (const auto view = contentView_)
        view->display();
}

void NSWindow::displayIfNeeded()
{
    if (const auto view = contentView_)
        view->displayIfNeeded();
}

// ---- Drawing

std::shared_ptr<NSWindow> NSWindow::windowWithContentRectStyleMask(const NSRect& contentRect, unsigned styleMask)
{
    std::shared_ptr<NSWindow> window(new NSWindow);
    return window->initWithContentRectStyleMask(contentRect, styleMask) ? window : nullptr;
}

bool NSWindow::initWithContentRectStyleMask(const NSRect& contentRect, unsigned styleMask)
{
    // Must be set first, since frameRectForContentRect() reads it to decide whether to add a title
    // bar.
    styleMask_ = styleMask;
    frame_ = frameRectForContentRect(contentRect);
    makeBackingStore();
    return true;
}

NSRect NSWindow::contentRectForFrameRect(const NSRect& frame) const
{
    if (!(styleMask_ & NSTitledWindowMask))
        return frame;
    // Both rectangles share the lower-left origin, so only the height differs. The clamp gives
    // zero, not a negative height, when the frame is shorter than the title bar.
    return {frame.origin, {frame.size.width, std::max(0.0, frame.size.height - titleBarHeight)}};
}

NSRect NSWindow::frameRectForContentRect(const NSRect& content) const
{
    if (!(styleMask_ & NSTitledWindowMask))
        return content;
    return {content.origin, {content.size.width, content.size.height + titleBarHeight}};
}

void NSWindow::makeBackingStore()
{
    // Rounded up so that a partly covered pixel has storage: a width of 100.2 takes 101 pixels.
    const double width = std::ceil(frame_.size.width), height = std::ceil(frame_.size.height);
    // Held until the end of the method, because the window record still points at the old pixels.
    cairo_surface_t* old = std::exchange(backingStore_, nullptr);
    graphicsContext_.reset();
    // Sizes outside this range leave the window with neither surface nor context. The upper limit
    // also keeps the dimensions within the 16-bit fields of the record's rectangle.
    if (width >= 1 && height >= 1 && width <= INT16_MAX && height <= INT16_MAX) {
        backingStore_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(width), int(height));
        paintBackground();
        graphicsContext_ = NSGraphicsContext::graphicsContextWithWindowSurface(backingStore_);
    }
    // The record follows the pixels before the old ones go; one that cannot is disposed of.
    const int w = int(width), h = int(height);
    const int contentHeight = int(std::ceil(contentRectForFrameRect(frame_).size.height));
    // Rows count from the top, with the title bar first: a store 120 rows high with 100 rows of
    // content gives top 20 and bottom 120.
    const Rect content{int16_t(h - contentHeight), 0, int16_t(h), int16_t(w)};
    void* pixels = backingStore_ ? cairo_image_surface_get_data(backingStore_) : nullptr;
    const int rowBytes = backingStore_ ? cairo_image_surface_get_stride(backingStore_) : 0;
    // The record is created once and then pointed at new pixels, so its reference stays the same
    // across a successful resize.
    if (!windowRef_)
        windowRef_ = VNLCreateWindowRecord(pixels, w, h, rowBytes, &content);
    else if (VNLSetWindowRecordPixels(windowRef_, pixels, w, h, rowBytes, &content) != noErr)
        VNLDisposeWindowRecord(std::exchange(windowRef_, nullptr));
    if (old)
        cairo_surface_destroy(old);
}

void NSWindow::disposeBackingStore()
{
    // Goes first because it points into the surface's pixels.
    VNLDisposeWindowRecord(std::exchange(windowRef_, nullptr));
    graphicsContext_.reset();
    if (cairo_surface_t* surface = std::exchange(backingStore_, nullptr))
        cairo_surface_destroy(surface);
}

void NSWindow::paintBackground()
{
    cairo_t* cr = cairo_create(backingStore_);
    const auto fill = [cr, this](uint32_t pixel, double y, double height) {
        // The alpha sits in the top byte, followed by red, green and blue: 0xFF336699 becomes 0.2,
        // 0.4, 0.6 at full opacity.
        cairo_set_source_rgba(cr, ((pixel >> 16) & 0xFF) / 255.0, ((pixel >> 8) & 0xFF) / 255.0, (pixel & 0xFF) / 255.0,
            (pixel >> 24) / 255.0);
        cairo_rectangle(cr, 0, y, frame_.size.width, height);
        cairo_fill(cr);
    };
    const double titleBar = frame_.size.height - contentRectForFrameRect(frame_).size.height;
    // Replaces what is there instead of blending, so a translucent fill keeps its own alpha.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    fill(titleBarPixel, 0, titleBar);
    fill(backgroundPixel, titleBar, frame_.size.height - titleBar);
    cairo_destroy(cr);
}

// ---- Child windows

void NSWindow::addChildWindowOrdered(const std::shared_ptr<NSWindow>& child, NSWindowOrderingMode place)
{
    if (!child || place == NSWindowOut)
        return;
    // Refuses the window itself and its ancestors; a cycle would send composeChildren() into
    // endless recursion.
    for (const NSWindow* ancestor = this; ancestor; ancestor = ancestor->parent_) {
        if (ancestor == child.get())
            return;
    }
    const auto keep = child;
    if (child->parent_)
        child->parent_->removeChildWindow(child.get());
    children_.push_back(child);
    // The two lists run in parallel, and composeChildren() pairs them by index, so each insertion
    // or removal must touch both.
    childOrdering_.push_back(place);
    child->parent_ = this;
    child->orderFront();
}

void NSWindow::removeChildWindow(NSWindow* child)
{
    const auto found = std::find_if(children_.begin(), children_.end(), [&](const auto& c) { return c.get() == child; });
    if (found == children_.end())
        return;
    child->parent_ = nullptr;
    // The index comes from the iterator into children_, so this has to happen before that list is
    // changed.
    childOrdering_.erase(childOrdering_.begin() + (found - children_.begin()));
    // The last reference may be this one: the child goes after the list no longer names it.
    const auto keep = *found;
    children_.erase(found);
}

void NSWindow::setFrameDisplay(const NSRect& frame, bool display)
{
    setFrame(frame);
    if (display)
        this->display();
}

// The caller owns the returned surface and must destroy it. It has the size of this window's
// store, so parts of children beyond the edges are cut off. Null means there is no backing store.
cairo_surface_t* NSWindow::copyPresentation()
{
    flushWindow();
    if (!backingStore_)
        return nullptr;
    cairo_surface_flush(backingStore_);
    const int width = cairo_image_surface_get_width(backingStore_), height = cairo_image_surface_get_height(backingStore_);
    cairo_surface_t* shown = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(shown);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, backingStore_, 0, 0);
    cairo_paint(cr);
    composeChildren(cr, frame_);
    cairo_destroy(cr);
    return shown;
}

// Screen coordinates run up from the bottom; the surface's rows run down from the top of the frame
// it shows (screenFrame).
void NSWindow::composeChildren(cairo_t* cr, const NSRect& screenFrame) const
{
    for (size_t i = 0; i < children_.size(); ++i) {
        NSWindow& child = *children_[i];
        // Skipping a child also skips its own children, as they are reached only through it.
        if (childOrdering_[i] != NSWindowAbove || !child.isVisible() || !child.backingStore_)
            continue;
        const double x = child.frame_.origin.x - screenFrame.origin.x;
        // Turns the upward screen axis into rows counted downward: if the shown frame tops out at
        // 400 and the child at 350, the child starts at row 50.
        const double top = NSMaxY(screenFrame) - NSMaxY(child.frame_);
        cairo_surface_flush(child.backingStore_);
        cairo_save(cr);
        cairo_set_operator(cr, child.opaque_ ? CAIRO_OPERATOR_SOURCE : CAIRO_OPERATOR_OVER);
        cairo_rectangle(cr, x, top, child.frame_.size.width, child.frame_.size.height);
        cairo_clip(cr);
        cairo_set_source_surface(cr, child.backingStore_, x, top);
        cairo_paint(cr);
        cairo_restore(cr);
        // The same screenFrame is passed down, since grandchildren are painted on the same surface
        // and measured from its top left corner.
        child.composeChildren(cr, screenFrame);
    }
}

// ---- Events: coordinates, first responder, dispatch.

NSPoint NSWindow::convertBaseToScreen(const NSPoint& point) const
{
    return {point.x + frame_.origin.x, point.y + frame_.origin.y};
}

NSPoint NSWindow::convertScreenToBase(const NSPoint& point) const
{
    return {point.x - frame_.origin.x, point.y - frame_.origin.y};
}

NSWindow::ResponderRef NSWindow::refTo(NSResponder* responder)
{
    if (!responder)
        return {};
    // The weak half tells whether the object still lives and the raw half is what gets used, so
    // the first must be checked before the second is touched.
    return {responder->weak_from_this(), responder};
}

// The view the reference names, while it lives and is still in this window.
NSView* NSWindow::viewInThisWindow(const ResponderRef& ref) const
{
    // This test has to come first, because a dynamic_cast reads the object and must not meet a
    // destroyed one.
    if (ref.object.expired())
        return nullptr;
    auto* view = dynamic_cast<NSView*>(ref.pointer);
    return view && view->window() == this ? view : nullptr;
}

NSResponder* NSWindow::firstResponder() const
{
    if (NSView* view = viewInThisWindow(firstResponder_))
        return view;
    // With no valid view the window itself answers, so callers do not have to handle null.
    return const_cast<NSWindow*>(this);
}

bool NSWindow::makeFirstResponder(NSResponder* responder)
{
    if (!responder)
        responder = this;
    NSResponder* current = firstResponder();
    if (responder == current)
        return true;
    auto* view = dynamic_cast<NSView*>(responder);
    // Besides the window itself, only views currently in it are accepted.
    if (responder != this && (!view || view->window() != this))
        return false;
    const auto self = retained<NSWindow>();
    const auto keepCurrent = current->retained();
    const auto keepNew = responder->retained();
    // A refusal here leaves everything as it was.
    if (!current->resignFirstResponder())
        return false;
    // From this point the window is the first responder. If the new view declines below, the
    // result is false and the window keeps the role.
    firstResponder_ = {};
    if (responder == this)
        return true;
    if (!responder->acceptsFirstResponder() || !responder->becomeFirstResponder())
        return false;
    firstResponder_ = refTo(responder);
    return true;
}

NSPoint NSWindow::mouseLocationOutsideOfEventStream() const
{
    Point global;
    GetGlobalMouse(&global);
    return convertScreenToBase(NSScreen::screenPoint(global));
}

void NSWindow::recordInputState(const NSEvent& event, NSPoint screenPoint)
{
    // Done for every event, while key events return below before the button and the mouse position
    // are touched.
    VNLSystemSetCurrentKeyModifiers(NSEvent::carbonKeyModifiers(event.modifierFlags()));
    switch (event.type()) {
    case NSKeyDown:
    case NSKeyUp:
    case NSFlagsChanged:
        return;
    case NSLeftMouseDown:
    case NSLeftMouseDragged:
        VNLSystemSetButton(true);
        break;
    case NSLeftMouseUp:
        VNLSystemSetButton(false);
        break;
    default:
        break;
    }
    VNLSystemSetGlobalMouse(NSScreen::globalPoint(screenPoint));
}

NSView* NSWindow::hitView(const NSEvent& event) const
{
    return contentView_ ? contentView_->hitTest(event.locationInWindow()) : nullptr;
}

void NSWindow::sendEvent(const std::shared_ptr<NSEvent>& event)
{
    if (!event)
        return;
    const auto self = retained<NSWindow>();
    // Recorded before dispatch, so a handler that polls the mouse or modifier keys sees the state
    // belonging to this event.
    recordInputState(*event, convertBaseToScreen(event->locationInWindow()));
    switch (event->type()) {
    case NSKeyDown:
    case NSKeyUp:
    case NSFlagsChanged: {
        NSResponder* responder = firstResponder();
        const auto keep = responder->retained();
        const EventMessage message = event->type() == NSKeyDown ? &NSResponder::keyDown
            : event->type() == NSKeyUp                          ? &NSResponder::keyUp
                                                                : &NSResponder::flagsChanged;
        (responder->*message)(event);
        return;
    }
    case NSMouseEntered:
    case NSMouseExited:
        // The window makes these itself from the mouse's moves.
        return;
    default:
        sendMouseEvent(event);
    }
}

void NSWindow::sendMouseEvent(const std::shared_ptr<NSEvent>& event)
{
    // Comes before the hit test, because the owners told of crossings may change the view tree.
    updateTrackingRects(*event);
    NSResponder* target = nullptr;
    EventMessage message = nullptr;
    switch (event->type()) {
    case NSLeftMouseDown:
        target = hitView(*event);
        if (auto* view = static_cast<NSView*>(target); view && view->acceptsFirstResponder()) {
            const auto keep = view->retained();
            // The result is ignored: the view gets its mouseDown even if the focus did not change.
            makeFirstResponder(view);
            // The focus hooks may have taken the view out of this window, and then the click is
            // dropped.
            if (view->window() != this)
                return;
        }
        // Remembered so that drags and the release reach the pressed view even when the mouse has
        // left it. A press that hits nothing stores an empty reference, and its drags go nowhere.
        mouseDownView_ = refTo(target);
        message = &NSResponder::mouseDown;
        break;
    case NSLeftMouseDragged:
    case NSLeftMouseUp:
        target = viewInThisWindow(mouseDownView_);
        message = event->type() == NSLeftMouseUp ? &NSResponder::mouseUp : &NSResponder::mouseDragged;
        // Cleared once the target is read, so a press handled inside mouseUp is not forgotten
        // afterwards.
        if (event->type() == NSLeftMouseUp)
            mouseDownView_ = {};
        break;
    case NSRightMouseDown:
        target = hitView(*event);
        rightMouseDownView_ = refTo(target);
        message = &NSResponder::rightMouseDown;
        break;
    case NSRightMouseDragged:
    case NSRightMouseUp:
        target = viewInThisWindow(rightMouseDownView_);
        message = event->type() == NSRightMouseUp ? &NSResponder::rightMouseUp : &NSResponder::rightMouseDragged;
        if (event->type() == NSRightMouseUp)
            rightMouseDownView_ = {};
        break;
    case NSMouseMoved:
        // Moves go to the first responder, whichever view lies under the mouse.
        target = firstResponder();
        message = &NSResponder::mouseMoved;
        break;
    case NSScrollWheel:
        target = hitView(*event);
        message = &NSResponder::scrollWheel;
        break;
    default:
        return;
    }
    if (!target)
        return;
    const auto keep = target->retained();
    (target->*message)(event);
}

void NSWindow::updateTrackingRects(const NSEvent& event)
{
    struct Crossing {
        // Holds the owner until its turn comes, since an earlier handler may release it.
        std::shared_ptr<NSObject> keep;
        NSResponder* owner;
        std::shared_ptr<NSEvent> event;
    };
    std::vector<Crossing> exits;
    std::vector<Crossing> entries;
    const std::function<void(NSView&)> visit = [&](NSView& view) {
        // Rectangles are stored in their view's coordinates, so the window point is converted anew
        // for each view.
        const NSPoint point = view.convertPointFromView(event.locationInWindow(), nullptr);
        for (auto& [tag, tracking] : view.trackingRects_) {
            const bool inside = NSPointInRect(point, tracking.rect);
            auto owner = tracking.owner.lock();
            // Only a change against the remembered state counts, so repeated moves inside a
            // rectangle report nothing. Rectangles whose owner is gone are passed over.
            if (inside == tracking.inside || !owner)
                continue;
            tracking.inside = inside;
            auto crossing = NSEvent::enterExitEventWithType(inside ? NSMouseEntered : NSMouseExited,
                event.locationInWindow(), event.modifierFlags(), event.timestamp(), this, tag, tracking.userData);
            (inside ? entries : exits).push_back({std::move(owner), tracking.ownerPointer, std::move(crossing)});
        }
        for (const auto& subview : view.subviews_)
            visit(*subview);
    };
    if (contentView_)
        visit(*contentView_);
    // Owners may change the view tree and its rectangles: they hear of the crossings afterwards.
    for (const Crossing& crossing : exits)
        crossing.owner->mouseExited(crossing.event);
    for (const Crossing& crossing : entries)
        crossing.owner->mouseEntered(crossing.event);
}

void NSWindow::tryToPerformWith(ActionMessage action, NSObject* sender)
{
    if (!action)
        return;
    const auto self = retained<NSWindow>();
    // Without a focused view the window itself receives the action, and it is held for the length
    // of the call.
    NSResponder* responder = firstResponder();
    const auto keep = responder->retained();
    (responder->*action)(sender);
}

// ---- End of events.
