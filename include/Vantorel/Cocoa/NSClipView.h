// The view of a scroll view that holds its document view.
#pragma once

#include <Vantorel/Cocoa/NSView.h>

#include <memory>

class NSClipView : public NSView {
public:
    static std::shared_ptr<NSClipView> clipViewWithFrame(const NSRect& frame);

    // The first subview; null without one.
    NSView* documentView() const;
    // Replaces the document view.
    void setDocumentView(const std::shared_ptr<NSView>& view);

    bool isFlipped() const override { return true; }

protected:
    NSClipView() = default;
};
