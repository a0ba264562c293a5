// Category Drag: panning the movie with the mouse, and the open-hand cursor that offers it.
#include <Vantorel/QZFlashView.h>

#include <Vantorel/Cocoa/NSCursor.h>
#include <Vantorel/Cocoa/NSEvent.h>
#include <Vantorel/Cocoa/NSWindow.h>
#include <Vantorel/QZFlashGeometry.h>

void QZFlashView::setCanDrag(bool flag)
{
    canDrag_ = flag;
    if (!window() || !superview())
        return;
    const NSPoint mouse = superview()->convertPointFromView(window()->mouseLocationOutsideOfEventStream(), nullptr);
    if (NSPointInRect(mouse, frame()))
        (flag ? NSCursor::openHandCursor() : NSCursor::arrowCursor())->set();
}

void QZFlashView::mouseEntered(const std::shared_ptr<NSEvent>&)
{
    if (canDrag_)
        NSCursor::openHandCursor()->set();
}

void QZFlashView::mouseDown(const std::shared_ptr<NSEvent>& event)
{
    if (!event)
        return;
    dragPoint_ = convertPointFromView(event->locationInWindow(), nullptr);
    if (isStarted() && canDrag_) {
        press_ = Press::pan;
        return;
    }
    press_ = Press::plugin;
    QZNetscapePluginView::mouseDown(event);
}

void QZFlashView::mouseUp(const std::shared_ptr<NSEvent>& event)
{
    const Press press = press_;
    press_ = Press::none;
    // A release without a press of ours (the view was added under a held button) goes by the
    // current state, as a press would have.
    if (press == Press::plugin || (press == Press::none && !(isStarted() && canDrag_)))
        QZNetscapePluginView::mouseUp(event);
}

void QZFlashView::mouseDragged(const std::shared_ptr<NSEvent>& event)
{
    if (!event)
        return;
    const auto self = retained<QZFlashView>();
    const NSPoint point = convertPointFromView(event->locationInWindow(), nullptr);
    if (QZFlashViewDelegate* delegate = flashDelegate(); delegate && delegate->flashViewWasDraggedFromTo)
        delegate->flashViewWasDraggedFromTo(*this, NSMakePoint(point.x - event->deltaX(), point.y - event->deltaY()), point);
    if (isStarted()) {
        if (press_ == Press::pan && npWindow().width != 0 && npWindow().height != 0) {
            panBy(point);
        } else if (!allowNativeDrag_ && press_ != Press::ended) {
            // The plug-in's press ends at the first drag, once; its real release is swallowed.
            const Press press = press_;
            press_ = Press::ended;
            if (press == Press::plugin)
                QZNetscapePluginView::mouseUp(event);
        }
    }
    dragPoint_ = point;
}

void QZFlashView::panBy(const NSPoint& to)
{
    const std::optional<NPSignedRect> rect = QZFlashGeometry::pannedByDrag(currentRect_, maxRect_, dragPoint_, to,
        npWindow().width, npWindow().height);
    if (rect)
        changeCurrentRect(*rect);
}
