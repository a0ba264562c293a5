/*
 * Shows a small live picture of a Flash view, greys out what lies outside its visible part, and
 * lets the user move that part by clicking or dragging. A repeating timer takes snapshots, each
 * fitted into imageRect_. Drawing then derives zoomRect_ from the Flash view's own rectangles. The
 * mouse handlers move zoomRect_ within imageRect_ and send it back to the Flash view as fractions,
 * so the next redraw reads the position from there again.
 */
#include <Vantorel/QZFlashZoomPreview.h>

#include <Vantorel/Cocoa/NSBezierPath.h>
#include <Vantorel/Cocoa/NSColor.h>
#include <Vantorel/Cocoa/NSEvent.h>
#include <Vantorel/Cocoa/NSGraphicsContext.h>
#include <Vantorel/Cocoa/NSImage.h>
#include <Vantorel/Cocoa/NSRunLoop.h>
#include <Vantorel/Cocoa/NSTimer.h>
#include <Vantorel/Cocoa/NSWindow.h>
#include <Vantorel/QZFlashView.h>

#include <cmath>

namespace {

// The click animation's tick, and the share of the remaining distance each tick covers.
constexpr double kMoveInterval = 0.1;
constexpr double kMoveDivisor = 5;

} // namespace

std::shared_ptr<QZFlashZoomPreview> QZFlashZoomPreview::create(const NSRect& frame)
{
    std::shared_ptr<QZFlashZoomPreview> preview(new QZFlashZoomPreview);
    return preview->initWithFrame(frame) ? preview : nullptr;
}

QZFlashZoomPreview::~QZFlashZoomPreview()
{
    // Both timers' callbacks hold a raw pointer to this view, so both timers must be invalidated
    // before it goes.
    stop();
    stopAnimation();
}

bool QZFlashZoomPreview::initWithFrame(const NSRect& frame)
{
    if (!NSView::initWithFrame(frame))
        return false;
    image_ = nullptr;
    flashView_ = nullptr;
    updateTimer_ = nullptr;
    imageInterpolation_ = 0;
    updateTimerInterval_ = 0.5;
    return true;
}

// ---- Refresh

void QZFlashZoomPreview::setUpdateSpeed(int32_t speed)
{
    // A zero interval would fire at every pass of the run loop, and a negative one as well.
    if (speed <= 0)
        return;
    // Speed counts twentieths of a second, so a larger value refreshes less often: 10 gives 0.5,
    // the interval set at initialization.
    const double interval = static_cast<float>(speed / 20.0);
    if (interval == updateTimerInterval_)
        return;
    updateTimerInterval_ = interval;
    if (isStarted()) {
        // A running timer keeps the interval it was made with, so it has to be replaced.
        stop();
        restart();
    }
}

int32_t QZFlashZoomPreview::updateSpeed() const
{
    return static_cast<int32_t>(updateTimerInterval_ * 20);
}

bool QZFlashZoomPreview::flashViewRuns() const
{
    return flashView_ && flashView_->isStarted();
}

void QZFlashZoomPreview::restart()
{
    stop();
    if (!flashViewRuns())
        return;
    // Taking the snapshot runs code outside this class, which may drop the last owner; members are
    // still used afterwards.
    const auto self = retained<QZFlashZoomPreview>();
    // The first picture is taken at once instead of one interval later.
    updateTimerAction(nullptr);
    // The refresh may have found the Flash view stopped by the snapshot: it stays stopped then.
    if (!flashViewRuns())
        return;
    QZFlashZoomPreview* raw = this;
    updateTimer_ = NSTimer::timerWithTimeInterval(updateTimerInterval_, weakSelf(),
        [raw](NSTimer& timer) { raw->updateTimerAction(&timer); }, true);
    // Registered in both modes, the timer also fires while the run loop is tracking the mouse, as
    // during a drag.
    NSRunLoop::currentRunLoop().addTimerForMode(updateTimer_, NSDefaultRunLoopMode);
    NSRunLoop::currentRunLoop().addTimerForMode(updateTimer_, NSEventTrackingRunLoopMode);
}

void QZFlashZoomPreview::stop()
{
    // The member is emptied before the call, so a nested stop() finds nothing left to invalidate.
    if (const std::shared_ptr<NSTimer> timer = std::move(updateTimer_))
        timer->invalidate();
    updateTimer_ = nullptr;
}

void QZFlashZoomPreview::stopAndClear()
{
    stop();
    clearZoomView();
}

void QZFlashZoomPreview::clearZoomView()
{
    image_ = nullptr;
    setNeedsDisplay(true);
}

// Scales by the larger of the two ratios, so the whole snapshot fits with its proportions kept,
// and centres it. A 400 x 200 snapshot in 100 x 100 has ratios 4 and 2, giving 100 x 50 at (0,
// 25). Smaller snapshots are enlarged the same way. The negated test also turns away NaN sizes.
NSRect QZFlashZoomPreview::fittedRect(const NSSize& snapshot, const NSSize& bounds)
{
    if (!(snapshot.width > 0 && snapshot.height > 0 && bounds.width > 0 && bounds.height > 0))
        return {};
    const double ratio = std::max(snapshot.width / bounds.width, snapshot.height / bounds.height);
    const NSSize size = NSMakeSize(snapshot.width / ratio, snapshot.height / ratio);
    return NSMakeRect((bounds.width - size.width) * 0.5, (bounds.height - size.height) * 0.5, size.width, size.height);
}

void QZFlashZoomPreview::updateTimerAction(NSTimer*)
{
    const NSSize size = bounds().size;
    if (!flashViewRuns() || !(size.width > 0) || !(size.height > 0)) {
        // The timer does not resume by itself when the Flash view runs again; restart() has to be
        // called.
        stop();
        setNeedsDisplay(true);
        return;
    }
    const auto self = retained<QZFlashZoomPreview>();
    // Cleared first, so that each early return below leaves a black view and not an outdated
    // picture.
    image_ = nullptr;
    // The local reference keeps the Flash view alive through the snapshot even if flashView_
    // changes meanwhile.
    const std::shared_ptr<QZFlashView> flashView = flashView_;
    const std::shared_ptr<NSImage> snapshot
        = snapshotSource_ ? snapshotSource_(*flashView) : flashView->snapshotOriginalSize();
    // A snapshot without area has no place to fit into: it counts as no picture.
    const NSRect fitted = snapshot ? fittedRect(snapshot->size(), size) : NSRect{};
    if (NSIsEmptyRect(fitted)) {
        setNeedsDisplay(true);
        return;
    }
    // The image covers the whole view with the snapshot already in its place, so drawing needs no
    // second fit.
    std::shared_ptr<NSImage> image = NSImage::imageWithSize(size);
    CGContextRef context = image ? image->lockFocus() : nullptr;
    if (!context) {
        setNeedsDisplay(true);
        return;
    }
    imageRect_ = fitted;
    // The image's context is its own, fresh at every lock: nothing to save around the drawing.
    snapshot->drawInRectFromRectOperationFraction(context, imageRect_, NSMakeRect(0, 0, snapshot->size().width,
        snapshot->size().height), NSCompositeSourceOver, 1.0);
    image->unlockFocus();
    image_ = std::move(image);
    setNeedsDisplay(true);
}

// ---- Drawing

std::optional<NSRect> QZFlashZoomPreview::zoomRectFor(const NPSignedRect& original, const NPSignedRect& current,
    const NSRect& picture)
{
    const double ow = static_cast<double>(original.width());
    const double oh = static_cast<double>(original.height());
    if (!(ow > 0 && oh > 0))
        return std::nullopt;
    // With an original 1000 wide and high from 0, a current rectangle of 250 to 750 across and 0
    // to 500 down, and a 100 x 100 picture at (0, 0), the result is 50 x 50 at (25, 50).
    NSRect rect;
    rect.size.width = std::fabs(static_cast<double>(current.width())) / ow * picture.size.width;
    rect.size.height = std::fabs(static_cast<double>(current.height())) / oh * picture.size.height;
    rect.origin.x = picture.origin.x + static_cast<double>(current.left.wide() - original.left.wide()) * picture.size.width / ow;
    // Twips grow downward and the view upward: the visible part's bottom edge, measured up.
    rect.origin.y = picture.origin.y + picture.size.height
        - static_cast<double>(current.bottom.wide() - original.top.wide()) * picture.size.height / oh;
    return rect;
}

void QZFlashZoomPreview::drawRect(const NSRect&)
{
    if (const std::shared_ptr<NSGraphicsContext> context = NSGraphicsContext::currentContext())
        drawInContext(context->graphicsPort());
}

void QZFlashZoomPreview::drawInContext(CGContextRef context)
{
    if (!context)
        return;
    const NSRect whole = bounds();
    NSColor::blackColor()->set(context);
    NSBezierPath::fillRect(context, whole);
    if (!flashViewRuns() || !image_)
        return;
    image_->drawInRectFromRectOperationFraction(context, whole, whole, NSCompositeSourceOver, 1.0);
    // Read at each redraw, not at each snapshot, so the marked part follows the Flash view between
    // refreshes.
    original_ = flashView_->originalRect();
    current_ = flashView_->currentRect();
    const std::shared_ptr<NSBezierPath> path = NSBezierPath::bezierPathWithRect(imageRect_);
    if (const std::optional<NSRect> zoom = zoomRectFor(original_, current_, imageRect_)) {
        zoomRect_ = *zoom;
        // Only the drawn outline is clipped to the picture; zoomRect_ keeps its full size for the
        // mouse handlers.
        path->appendBezierPathWithRect(NSIntersectionRect(imageRect_, zoomRect_));
    }
    NSColor::grayColor()->colorWithAlphaComponent(0.5)->set(context);
    path->stroke(context);
    // Under the even-odd rule the area inside both rectangles stays unfilled, so grey covers just
    // the part of the picture that is not visible. Without a zoom rectangle the whole picture is
    // greyed.
    path->setWindingRule(NSEvenOddWindingRule);
    path->fill(context);
}

// ---- The user moving the visible part

NSPoint QZFlashZoomPreview::clampedOrigin(NSPoint origin, const NSSize& size, const NSRect& picture)
{
    // The upper limits come first and the lower ones last, so a size larger than the picture ends
    // at its left and bottom edges. In a picture from 0 to 100, width 30 at 90 moves to 70, while
    // width 120 ends at 0.
    if (origin.x + size.width > NSMaxX(picture))
        origin.x = NSMaxX(picture) - size.width;
    if (origin.y + size.height > NSMaxY(picture))
        origin.y = NSMaxY(picture) - size.height;
    if (origin.x < NSMinX(picture))
        origin.x = NSMinX(picture);
    if (origin.y < NSMinY(picture))
        origin.y = NSMinY(picture);
    return origin;
}

// Turns zoomRect_ into fractions of the picture, with y measured down from the top. For a picture
// of 100 x 50 at (0, 25), a zoom rectangle of 50 x 25 at (50, 25) gives 0.5 for all four values:
// the lower right quarter.
void QZFlashZoomPreview::_updateZoomRect()
{
    // Before the first picture imageRect_ may have no size, and the divisions below need one.
    if (!(imageRect_.size.width != 0) || !(imageRect_.size.height != 0))
        return;
    const NSRect fractions = NSMakeRect((zoomRect_.origin.x - imageRect_.origin.x) / imageRect_.size.width,
        (NSMaxY(imageRect_) - NSMaxY(zoomRect_)) / imageRect_.size.height, zoomRect_.size.width / imageRect_.size.width,
        zoomRect_.size.height / imageRect_.size.height);
    const auto self = retained<QZFlashZoomPreview>();
    if (const std::shared_ptr<QZFlashView> flashView = flashView_)
        flashView->displayZoomRect(fractions);
    if (delegate_ && delegate_->flashZoomPreviewDidChangeZoomRectTo)
        delegate_->flashZoomPreviewDidChangeZoomRectTo(*this, fractions);
}

NSPoint QZFlashZoomPreview::pointOf(const NSEvent& event) const
{
    if (window() && window()->contentView())
        return window()->contentView()->convertPointToView(event.locationInWindow(), this);
    return convertPointFromView(event.locationInWindow(), nullptr);
}

void QZFlashZoomPreview::stopAnimation()
{
    if (const std::shared_ptr<NSTimer> timer = std::move(zoomRectMoveTimer_))
        timer->invalidate();
    zoomRectMoveTimer_ = nullptr;
}

void QZFlashZoomPreview::mouseDown(const std::shared_ptr<NSEvent>& event)
{
    if (!event)
        return;
    const NSPoint point = pointOf(*event);
    // Stored before the early return, because a drag that starts inside the zoom rectangle
    // measures from this point.
    prevPoint_ = point;
    if (!NSPointInRect(point, imageRect_) || NSPointInRect(point, zoomRect_))
        return;
    // The target centres the zoom rectangle on the click, as far as the picture's edges allow.
    neededPoint_ = clampedOrigin(
        NSMakePoint(point.x - zoomRect_.size.width / 2, point.y - zoomRect_.size.height / 2), zoomRect_.size, imageRect_);
    stopAnimation();
    QZFlashZoomPreview* raw = this;
    zoomRectMoveTimer_ = NSTimer::scheduledTimerWithTimeInterval(kMoveInterval, weakSelf(),
        [raw](NSTimer& timer) { raw->_zoomRectMoveAction(timer); }, true);
}

void QZFlashZoomPreview::_zoomRectMoveAction(NSTimer&)
{
    const double dx = (neededPoint_.x - zoomRect_.origin.x) / kMoveDivisor;
    const double dy = (neededPoint_.y - zoomRect_.origin.y) / kMoveDivisor;
    const auto self = retained<QZFlashZoomPreview>();
    // Each step covers a fifth of what remains (100 points away moves 20, then 16), which alone
    // would never arrive. Once less than 5 points remain on both axes, the origin jumps to the
    // target and the timer ends.
    if (std::fabs(dx) < 1.0 && std::fabs(dy) < 1.0) {
        zoomRect_.origin = neededPoint_;
        stopAnimation();
    } else {
        zoomRect_.origin.x += dx;
        zoomRect_.origin.y += dy;
    }
    _updateZoomRect();
    setNeedsDisplay(true);
}

void QZFlashZoomPreview::mouseDragged(const std::shared_ptr<NSEvent>& event)
{
    if (!event)
        return;
    const NSPoint point = pointOf(*event);
    if (!NSPointInRect(point, imageRect_))
        return;
    // A pending click animation would otherwise pull the rectangle back to its own target.
    stopAnimation();
    zoomRect_.origin = clampedOrigin(NSMakePoint(zoomRect_.origin.x + point.x - prevPoint_.x,
        zoomRect_.origin.y + point.y - prevPoint_.y), zoomRect_.size, imageRect_);
    const auto self = retained<QZFlashZoomPreview>();
    _updateZoomRect();
    setNeedsDisplay(true);
    // Points outside the picture never get here, so on re-entry the rectangle moves by the whole
    // distance since the last accepted point.
    prevPoint_ = point;
}
