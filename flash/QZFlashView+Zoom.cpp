// Category Zoom: which part of the movie the plug-in shows. The rectangles and their arithmetic
// are QZFlashGeometry's; this file stores the results and sends them to the plug-in ("SetZoomRect"),
// the delegate and the enclosing scroll view.
#include <Vantorel/QZFlashView.h>

#include <Vantorel/Cocoa/NSClipView.h>
#include <Vantorel/Cocoa/NSImage.h>
#include <Vantorel/Cocoa/NSScrollView.h>
#include <Vantorel/QZFlashGeometry.h>

namespace {

void sendZoomRect(QZFlashView& view, const NPSignedRect& rect)
{
    view.setZoomRect(rect.left.count(), rect.top.count(), rect.right.count(), rect.bottom.count());
}

} // namespace

void QZFlashView::changeCurrentRect(const NPSignedRect& rect)
{
    currentRect_ = rect;
    displayRect(currentRect_);
}

void QZFlashView::setCurrentRect(const NPSignedRect& rect)
{
    changeCurrentRect(rect);
}

void QZFlashView::displayRect(const NPSignedRect& rect)
{
    if (!isStarted() || !superview())
        return;
    // The plug-in and the delegate may stop or drop the view: keep it, and look again after each.
    const auto self = retained<QZFlashView>();
    sendZoomRect(*this, rect);
    if (QZFlashViewDelegate* delegate = flashDelegate(); delegate && delegate->flashViewDidDisplayRect)
        delegate->flashViewDidDisplayRect(*this, rect);
    if (NSScrollView* scrollView = enclosingScrollView())
        scrollView->reflectScrolledClipView(scrollView->contentView());
}

void QZFlashView::updateCurrentRect()
{
    displayRect(currentRect_);
}

void QZFlashView::setFitSize()
{
    changeCurrentRect(originalRect_);
}

void QZFlashView::setOriginalSize(bool flag)
{
    changeCurrentRect(flag ? QZFlashGeometry::oneToOneRect(originalRect_, boundsSize()) : originalRect_);
}

void QZFlashView::zoomIn()
{
    changeCurrentRect(QZFlashGeometry::zoomedIn(currentRect_));
}

void QZFlashView::zoomOut()
{
    changeCurrentRect(QZFlashGeometry::zoomedOut(currentRect_, maxRect_));
}

void QZFlashView::setZoomPercentUseViewSize(int32_t percent, bool useViewSize)
{
    const std::optional<NPSignedRect> rect = QZFlashGeometry::zoomedToPercent(percent, currentRect_, originalRect_,
        maxRect_, useViewSize ? std::optional<NSSize>(boundsSize()) : std::nullopt);
    if (rect)
        changeCurrentRect(*rect);
}

int32_t QZFlashView::zoomPercent(bool useViewSize) const
{
    return QZFlashGeometry::zoomPercent(currentRect_, originalRect_,
        useViewSize ? std::optional<NSSize>(boundsSize()) : std::nullopt);
}

void QZFlashView::displayZoomRect(const NSRect& fractions)
{
    changeCurrentRect(QZFlashGeometry::rectForFractions(originalRect_, fractions));
}

std::shared_ptr<NSImage> QZFlashView::snapshotOriginalSize()
{
    const auto self = retained<QZFlashView>();
    const bool zoomed = currentRect_ != originalRect_;
    if (zoomed) {
        sendZoomRect(*this, originalRect_);
        // The window holds what the plug-in drew at the old zoom until the view is drawn again.
        display();
    }
    std::shared_ptr<NSImage> picture = snapshotFromRect(bounds());
    if (zoomed)
        sendZoomRect(*this, currentRect_);
    return picture;
}
