// A rectangle in a window's view tree. An in-memory model: drawing happens when the host asks
// for it (display, displayIfNeeded), and the marks left by setNeedsDisplay can be read back.
//
// Moves between superviews and windows tell the moving view first and last:
//   viewWillMoveToSuperview(new)   only when the superview changes
//   viewWillMoveToWindow(new)      only when the window changes, then to each subview, top down
//   ... the move ...
//   viewDidMoveToWindow()          when the window changed, the view first, then its subviews
//   viewDidMoveToSuperview()       when the superview changed
// Superviews retain their subviews; a view's superview and window are not retained.
#pragma once

#include <Vantorel/Cocoa/NSGeometry.h>
#include <Vantorel/Cocoa/NSResponder.h>

#include <map>
#include <memory>
#include <vector>

class NSGraphicsContext;
class NSScrollView;
class NSWindow;

using NSTrackingRectTag = int;

// A rectangle of a view whose owner hears mouseEntered and mouseExited as the mouse crosses it.
struct NSTrackingRect {
    NSRect rect;
    // Not retained.
    std::weak_ptr<NSObject> owner;
    NSResponder* ownerPointer = nullptr;
    void* userData = nullptr;
    bool inside = false;
};

class NSView : public NSResponder {
public:
    static std::shared_ptr<NSView> viewWithFrame(const NSRect& frame);
    ~NSView() override;

    // Answers false when the view cannot be made with this frame (the factory then gives null).
    virtual bool initWithFrame(const NSRect& frame);

    NSRect frame() const { return frame_; }
    // A changed frame renews the graphics state of the view and its subviews.
    void setFrame(const NSRect& frame);
    void setFrameOrigin(const NSPoint& origin) { setFrame({origin, frame_.size}); }
    void setFrameSize(const NSSize& size) { setFrame({frame_.origin, size}); }
    // The view's own coordinates: the bounds origin (0, 0 unless set), the frame's size.
    NSRect bounds() const { return {boundsOrigin_, frame_.size}; }

    NSView* superview() const { return superview_; }
    NSWindow* window() const { return window_; }
    const std::vector<std::shared_ptr<NSView>>& subviews() const { return subviews_; }
    // Takes the view out of its old superview first. Adding a view to itself or to one of its
    // own subviews does nothing.
    void addSubview(const std::shared_ptr<NSView>& view);
    void removeFromSuperview();
    bool isDescendantOf(const NSView* view) const;
    // The nearest scroll view among the superviews; null when there is none.
    NSScrollView* enclosingScrollView() const;

    virtual void viewWillMoveToWindow(NSWindow* newWindow);
    virtual void viewWillMoveToSuperview(NSView* newSuperview);
    virtual void viewDidMoveToWindow();
    virtual void viewDidMoveToSuperview();

    void setNeedsDisplay(bool flag);
    void setNeedsDisplayInRect(const NSRect& rect);
    bool needsDisplay() const { return needsDisplay_; }
    // The union of the rectangles marked since the last display, in the view's coordinates.
    NSRect dirtyRect() const { return dirtyRect_; }
    // Draws the whole view and its subviews, clearing their marks.
    void display();
    // Draws the marked part of this view and of every marked subview.
    void displayIfNeeded();
    virtual void drawRect(const NSRect& dirtyRect);

    virtual bool isFlipped() const;
    virtual bool isOpaque() const;
    // Sent when the view's place in its window may have changed (its own or an ancestor's
    // frame, or the window's).
    virtual void renewGState();

    // ---- Events: responder chain, hit testing, tracking rectangles.

    // The superview; the window for a view without one.
    NSResponder* nextResponder() const override;
    // The deepest view under the point (in the superview's coordinates, the window's for a root
    // view), the last added subview first; null when the point is outside this view.
    virtual NSView* hitTest(const NSPoint& pointInSuperview);

    // The rectangle is in this view's coordinates; the window tells the owner (the view itself in
    // the short form) when the mouse enters or leaves it. Tags start at 1; 0 is never a tag.
    NSTrackingRectTag addTrackingRect(const NSRect& rect, NSResponder* owner, void* userData, bool assumeInside);
    NSTrackingRectTag addTrackingRect(const NSRect& rect, bool assumeInside = false);
    void removeTrackingRect(NSTrackingRectTag tag);
    const std::map<NSTrackingRectTag, NSTrackingRect>& trackingRects() const { return trackingRects_; }

    // ---- End of events.

    // Between this view's coordinates and another view's of the same window; a null view means
    // the window's coordinates (y up from the bottom of the content area).
    NSPoint convertPointToView(const NSPoint& point, const NSView* view) const;
    NSPoint convertPointFromView(const NSPoint& point, const NSView* view) const;
    NSRect convertRectToView(const NSRect& rect, const NSView* view) const;
    NSRect convertRectFromView(const NSRect& rect, const NSView* view) const;

    // ---- Drawing: bounds origin, visibility, focus and the rectangles being drawn.

    // Moves the view's coordinates against its frame; the view's place in its superview stays.
    void setBoundsOrigin(const NSPoint& origin);
    // The part of the bounds that the superviews' bounds leave showing; NSZeroRect outside a
    // window. Hidden views are not taken into account.
    NSRect visibleRect() const;
    bool isHidden() const { return hidden_; }
    // A hidden view and its subviews are not drawn.
    void setHidden(bool flag) { hidden_ = flag; }
    bool isHiddenOrHasHiddenAncestor() const;
    // The nearest view from this one up that is opaque; the top of the tree when none is.
    NSView* opaqueAncestor() const;
    // The rectangles drawn in the current pass, in this view's coordinates, each cut to the
    // bounds; none outside a pass. The array stays valid until the next call on this view.
    void getRectsBeingDrawnCount(const NSRect** rects, long* count) const;
    // Makes the window's context current with this view's coordinates and its visible rectangle
    // as clip; NO (and nothing changed) without a window, a backing store, or when hidden.
    bool lockFocusIfCanDraw();
    // Undoes the last successful lockFocusIfCanDraw of this view; nothing otherwise.
    void unlockFocus();
    // The view focused now (by lockFocusIfCanDraw or a drawing pass); null when none is.
    static NSView* focusView();
    // Draws the part rect of the view and its subviews into the context, whatever the window
    // shows: the bounds fill the context's user space from its origin (y up; a flipped view's
    // top row lands at the bounds height). Nothing for a null context or a hidden view.
    void displayRectIgnoringOpacityInContext(const NSRect& rect, const std::shared_ptr<NSGraphicsContext>& context);

protected:
    NSView() = default;

private:
    friend class NSWindow;

    void willMoveToWindowTree(NSWindow* newWindow);
    void setWindowTree(NSWindow* newWindow);
    void didMoveToWindowTree();
    // Moves this view (already out of any superview list) to window, with the window hooks.
    void moveToWindow(NSWindow* newWindow);
    void renewGStateTree();
    NSPoint toWindow(NSPoint point) const;
    NSPoint fromWindow(NSPoint point) const;

    NSRect frame_{};
    NSView* superview_ = nullptr;
    NSWindow* window_ = nullptr;
    std::vector<std::shared_ptr<NSView>> subviews_;
    bool needsDisplay_ = false;
    NSRect dirtyRect_{};
    std::map<NSTrackingRectTag, NSTrackingRect> trackingRects_;

    // ---- Drawing.
    // Draws the view (not its subviews) in rect, focused, recording what is being drawn.
    void drawInPass(const NSRect& rect);
    // Saves the context's state and gives it this view's coordinates and the clip.
    void focus(const NSRect& clip);
    // Draws rect of this view, then of its subviews, into the current context whose user space
    // is this view's coordinates already.
    void drawTreeInCurrentContext(const NSRect& rect);

    NSPoint boundsOrigin_{};
    bool hidden_ = false;
    std::vector<std::shared_ptr<NSGraphicsContext>> focusedContexts_;
    mutable std::vector<NSRect> rectsBeingDrawn_;
};
