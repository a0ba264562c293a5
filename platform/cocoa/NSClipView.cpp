/*
 * Treats the first subview as the document, so replacing it means removing that subview before the
 * new one is added; a null view only removes.
 */
#include <Vantorel/Cocoa/NSClipView.h>

std::shared_ptr<NSClipView> NSClipView::clipViewWithFrame(const NSRect& frame)
{
    std::shared_ptr<NSClipView> view(new NSClipView);
    return view->initWithFrame(frame) ? view : nullptr;
}

NSView* NSClipView::documentView() const
{
    return subviews().empty() ? nullptr : subviews().front().get();
}

void NSClipView::setDocumentView(const std::shared_ptr<NSView>& view)
{
    if (NSView* old = documentView(); old && old != view.get())
        old->removeFromSuperview();
    if (view)
        addSubview(view);
}
