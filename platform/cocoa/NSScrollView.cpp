/*
 * Wraps a clip view that fills the scroll view's bounds and passes the document view on to it.
 * Initialisation has to succeed before the document view is used, as the accessors take the clip
 * view for granted.
 */
#include <Vantorel/Cocoa/NSScrollView.h>

#include <Vantorel/Cocoa/NSClipView.h>

std::shared_ptr<NSScrollView> NSScrollView::scrollViewWithFrame(const NSRect& frame)
{
    std::shared_ptr<NSScrollView> view(new NSScrollView);
    return view->initWithFrame(frame) ? view : nullptr;
}

bool NSScrollView::initWithFrame(const NSRect& frame)
{
    if (!NSView::initWithFrame(frame))
        return false;
    // bounds() is read only after the base class has taken the frame.
    contentView_ = NSClipView::clipViewWithFrame(bounds());
    if (!contentView_)
        return false;
    addSubview(contentView_);
    return true;
}

NSView* NSScrollView::documentView() const
{
    return contentView_->documentView();
}

void NSScrollView::setDocumentView(const std::shared_ptr<NSView>& view)
{
    contentView_->setDocumentView(view);
}

// Only records that it was called and with which clip view.
void NSScrollView::reflectScrolledClipView(NSClipView* clipView)
{
    ++reflectCount_;
    lastReflected_ = clipView;
}
