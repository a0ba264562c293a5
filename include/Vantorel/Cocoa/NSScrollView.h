// A view that shows part of a larger document view through a clip view. Only what views inside
// one need: the clip view holding the document, and reflectScrolledClipView, which a scrolled
// document sends when what it shows changed. There is no scrolling or scroller drawing; the
// scroll view counts the reflections so that a host (or a test) can see them.
#pragma once

#include <Vantorel/Cocoa/NSView.h>

#include <memory>

class NSClipView;

class NSScrollView : public NSView {
public:
    static std::shared_ptr<NSScrollView> scrollViewWithFrame(const NSRect& frame);

    // Makes the clip view, filling the scroll view.
    bool initWithFrame(const NSRect& frame) override;

    // The clip view; the document view is its subview.
    NSClipView* contentView() const { return contentView_.get(); }
    NSView* documentView() const;
    void setDocumentView(const std::shared_ptr<NSView>& view);

    // What the document shows in the clip view changed. Counted; the last clip view kept (not
    // retained).
    virtual void reflectScrolledClipView(NSClipView* clipView);
    int reflectCount() const { return reflectCount_; }
    NSClipView* lastReflectedClipView() const { return lastReflected_; }

protected:
    NSScrollView() = default;

private:
    std::shared_ptr<NSClipView> contentView_;
    int reflectCount_ = 0;
    NSClipView* lastReflected_ = nullptr;
};
